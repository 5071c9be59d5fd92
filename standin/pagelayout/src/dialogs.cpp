// The dialog manager and the dialogs it makes; the bases of dialog controllers and observers.
#include "host_ui_state.h"

#include "standin/pagelayout/dialogs.h"

namespace standin::pagelayout {

namespace {

constexpr ClassID kDialogBoss { 0x7F131 };

class DialogImpl final : public CPMUnknown<IDialog> {
public:
    using CPMUnknown::CPMUnknown;
    // Marks the matching record as opened, then lets the boss's controller fill in the fields
    // before its observer attaches.
    void Open() override
    {
        for (std::size_t i = 0; i < TheHostUI().dialogs.size(); ++i) {
            if (TheHostUI().dialogs[i].get() == Boss())
                TheHostUI().dialogRecords[i].opened = true;
        }
        // The controller and the observer are both optional, so a dialog declared without them
        // still opens.
        InterfacePtr<IDialogController> controller(this);
        if (controller)
            controller->InitializeDialogFields(GetActiveContext());
        InterfacePtr<IObserver> observer(this);
        if (observer)
            observer->AutoAttach();
        m_open = true;
    }
    bool16 IsOpen() const override { return m_open; }

private:
    bool m_open = false;
};

class DialogMgrImpl final : public CPMUnknown<IDialogMgr> {
public:
    using CPMUnknown::CPMUnknown;
    // The last matching declaration wins. A refused or undeclared request still leaves a record,
    // then returns null. A created dialog is kept alive in ui.dialogs, and result releases its
    // reference on return, so the caller gets a pointer it does not own.
    IDialog* CreateNewDialog(const RsrcSpec& spec, IDialog::DialogType mode) override
    {
        HostUIState& ui = TheHostUI();
        DialogRecord record { spec.GetPluginID().Get(), spec.GetType(), spec.GetID(), spec.GetLocale().name,
            int32(mode), "created", false };
        const DialogDeclaration* declared = nullptr;
        for (const auto& declaration : ui.dialogDeclarations) {
            if (declaration.plugin == spec.GetPluginID() && declaration.kind == spec.GetType()
                && declaration.number == spec.GetID())
                declared = &declaration;
        }
        if (!declared || ui.refuseDialogs) {
            record.outcome = declared ? "refused" : "not declared";
            ui.dialogRecords.push_back(record);
            return nullptr;
        }
        BossRef dialog(Boss::Create(kDialogBoss));
        dialog->Add<DialogImpl>(IDialog::kDefaultIID);
        for (const auto& [iid, entry] : declared->implementations)
            dialog->Add(iid, entry.create(dialog.get()), entry.destroy);
        InterfacePtr<IDialog> result(dialog.get());
        ui.dialogs.push_back(std::move(dialog));
        ui.dialogRecords.push_back(record);
        return result.get();
    }
};

}

void AddDialogManager(Boss& application) { application.Add<DialogMgrImpl>(IDialogMgr::kDefaultIID); }

void HostUI::DeclareDialog(PluginID plugin, RsrcType kind, RsrcID number,
    const std::vector<std::pair<PMIID, ImplementationEntry>>& implementations)
{
    TheHostUI().dialogDeclarations.push_back({ plugin, kind, number, implementations });
}

void HostUI::RefuseDialogs(bool refuse) { TheHostUI().refuseDialogs = refuse; }
std::vector<DialogRecord> HostUI::Dialogs() { return TheHostUI().dialogRecords; }

}

// Always reports the enUS locale, whatever the system setting.
PMLocaleId MLocaleSetting::GetLocale() { return { "enUS" }; }

using standin::pagelayout::Model;

// These default implementations only record that they ran. ValidateDialogFields also returns
// kDefaultWidgetId.
void CDialogController::InitializeDialogFields(IActiveContext*)
{
    Model::RecordEffect(kDefaultIID.Get(), 0, "InitializeDialogFields");
}

WidgetID CDialogController::ValidateDialogFields(IActiveContext*)
{
    Model::RecordEffect(kDefaultIID.Get(), 0, "ValidateDialogFields");
    return kDefaultWidgetId;
}

void CDialogController::ApplyDialogFields(IActiveContext*, const WidgetID&)
{
    Model::RecordEffect(kDefaultIID.Get(), 0, "ApplyDialogFields");
}

void CDialogObserver::AutoAttach() { Model::RecordEffect(IObserver::kDefaultIID.Get(), 0, "dialog AutoAttach"); }
void CDialogObserver::AutoDetach() { Model::RecordEffect(IObserver::kDefaultIID.Get(), 0, "dialog AutoDetach"); }

void CDialogObserver::Update(ClassID theChange, ISubject*, PMIID, void*)
{
    Model::RecordEffect(IObserver::kDefaultIID.Get(), 0, "dialog Update " + standin::pagelayout::Hex(theChange.Get()));
}
