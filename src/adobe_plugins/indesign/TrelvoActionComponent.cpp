// The plug-in's menu actions: About and the favourite-attributes window.
#include "IDTrelvoConfig.h"
#include "TrelvoID.h"

namespace {

class TrelvoActionComponent : public CActionComponent {
public:
    using CActionComponent::CActionComponent;
    void DoAction(IActiveContext* context, ActionID actionID, const PMPoint& mouse, IControlView* widget) override;

private:
    void DoAbout();
    void DoDialog();
};

void TrelvoActionComponent::DoAction(IActiveContext*, ActionID actionID, const PMPoint&, IControlView*)
{
    if (actionID == kTrelvoAboutActionID || actionID == kTrelvoAboutMenuActionID)
        DoAbout();
    else if (actionID == kTrelvoConfigActionID)
        DoDialog();
}

void TrelvoActionComponent::DoAbout()
{
    CAlert::ModalAlert(PMString(kTrelvoAboutBoxStringKey), PMString("OK"), PMString(), PMString(), 1, 1);
}

// The host's dialog is made (and kept by the host) but never opened: the Cocoa window stands in for it.
void TrelvoActionComponent::DoDialog()
{
    InterfacePtr<IApplication> application(QueryHostApplication());
    if (!application)
        return;
    InterfacePtr<IDialogMgr> dialogManager(application.get());
    if (!dialogManager)
        return;
    const RsrcSpec spec(MLocaleSetting::GetLocale(), kTrelvoPluginID, kViewRsrcType, kTrelvoConfigDialogRsrcID);
    if (dialogManager->CreateNewDialog(spec, IDialog::kMovableModal))
        OpenTrelvoConfigWindow();
}

}

CREATE_PMINTERFACE(TrelvoActionComponent, kTrelvoActionComponentImpl)
