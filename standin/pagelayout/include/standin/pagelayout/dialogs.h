#pragma once
// Dialogs: the dialog manager creates the dialogs plug-ins declare (by plug-in, resource kind and
// number) and keeps them; a created dialog opens only when asked. Controllers and observers are
// plug-in implementations on the dialog's boss; their bases record each call in the effect log
// (interface ID, operation name).

#include "standin/pagelayout/actions.h"
#include "standin/pagelayout/notifications.h"
#include "standin/pagelayout/object_model.h"

#include <string>

using RsrcType = uint32;
using RsrcID = int32;
using WidgetID = int32;
inline constexpr WidgetID kDefaultWidgetId = 0;
inline constexpr WidgetID kInvalidWidgetID = -1;

// The user interface's locale, as the host names it ("enUS").
struct PMLocaleId {
    std::string name;
};

class MLocaleSetting {
public:
    static PMLocaleId GetLocale();
};

class RsrcSpec {
public:
    RsrcSpec(const PMLocaleId& locale, PluginID plugin, RsrcType kind, RsrcID number)
        : m_locale(locale), m_plugin(plugin), m_kind(kind), m_number(number) { }
    const PMLocaleId& GetLocale() const { return m_locale; }
    PluginID GetPluginID() const { return m_plugin; }
    RsrcType GetType() const { return m_kind; }
    RsrcID GetID() const { return m_number; }

private:
    PMLocaleId m_locale;
    PluginID m_plugin;
    RsrcType m_kind;
    RsrcID m_number;
};

inline constexpr RsrcType kViewRsrcType = 'VIEW';

class IDialog : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0E4 };
    enum DialogType : int32 { kMovableModal = 1, kModeless = 2 };
    virtual void Open() = 0;
    virtual bool16 IsOpen() const = 0;
};

class IDialogMgr : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0E3 };
    // The new dialog (not reference-added: the manager keeps it), or null when the dialog is not
    // declared or the host refuses.
    virtual IDialog* CreateNewDialog(const RsrcSpec& spec, IDialog::DialogType mode) = 0;
};

class IDialogController : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0E5 };
    virtual void InitializeDialogFields(IActiveContext* context) = 0;
    virtual WidgetID ValidateDialogFields(IActiveContext* context) = 0;
    virtual void ApplyDialogFields(IActiveContext* context, const WidgetID& widget) = 0;
};

class CDialogController : public CPMUnknown<IDialogController> {
public:
    using CPMUnknown::CPMUnknown;
    void InitializeDialogFields(IActiveContext* context) override;
    WidgetID ValidateDialogFields(IActiveContext* context) override;
    void ApplyDialogFields(IActiveContext* context, const WidgetID& widget) override;
};

// A dialog's observer: the host attaches it when the dialog opens.
class CDialogObserver : public CObserver {
public:
    explicit CDialogObserver(IPMUnknown* boss) : CObserver(boss, IObserver::kDefaultIID) { }
    void AutoAttach() override;
    void AutoDetach() override;
    void Update(ClassID theChange, ISubject* theSubject, PMIID protocol, void* changedBy) override;
};
