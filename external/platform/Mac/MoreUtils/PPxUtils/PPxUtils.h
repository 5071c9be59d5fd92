#pragma once
// The view registry over nib-made controls: each control kind maps to a factory that wraps an
// existing control in a new view object of the matching class. Also tree wrapping, lookup by
// ControlID, edge bindings, a tab view that shows the selected tab's pane, and a sheet alert that
// runs a callback for the button pressed and then deletes itself.

#include <standin/ppxui.h>

#include <map>
#include <memory>
#include <utility>

namespace PPxUtils {

// The generic view object for kinds without a registered class.
class HIView : public PPx::View {
public:
    const char* ClassName() const override { return "HIView"; }
};

// A tab control whose tab i (1-based) shows the pane below it with ControlID (its signature, i).
class TabView : public PPx::TabView, public PPx::ControlValueFieldChangedDoer {
public:
    void FinishInit() override;
    const char* ClassName() const override { return "PPxUtils::TabView"; }

protected:
    OSStatus DoControlValueFieldChanged(PPx::SysCarbonEvent& ioEvent, ControlRef inControl) override;
    // Throws OSError "HIViewSetVisible failed" when a pane cannot be shown or hidden.
    virtual void ShowHideTabs();
};

class Registrar {
public:
    using Key = std::pair<UInt32, UInt32>; // control signature, control kind
    using Factory = std::unique_ptr<PPx::View> (*)(ControlRef);

    // The first registration of a key wins.
    static void RegisterView(Key key, Factory factory);
    template<class T>
    static void RegisterView(UInt32 signature, UInt32 kind)
    {
        RegisterView(Key { signature, kind }, &CreateView<T>);
    }
    static void UnregisterView(Key key);
    static bool IsRegistered(Key key);

    // A new view object of class T adopting the control.
    template<class T>
    static std::unique_ptr<PPx::View> CreateView(ControlRef control);
    // A new view object of the class registered for the control's kind, else HIView.
    static std::unique_ptr<PPx::View> CreatePPxView(ControlRef control);

private:
    static std::map<Key, Factory>& Views();
    static void RegisterBuiltInViews();
    static void Adopt(PPx::View& view, ControlRef control);
};

template<class T>
std::unique_ptr<PPx::View> Registrar::CreateView(ControlRef control)
{
    // The adapter: T with nothing added but the adoption of an existing control.
    class TView : public T { };
    auto view = std::make_unique<TView>();
    Adopt(*view, control);
    return view;
}

// Wraps every subview of the parent's control, depth first, below the parent object; a subview
// that cannot be wrapped is skipped with its subtree. Returns the parent.
PPx::View* CreateSubViewsFromSysView(PPx::View* parent);
// The control itself as an HIView, then its subviews through the registry; null for an invalid control.
std::unique_ptr<PPx::View> CreatePPxViewsFromView(ControlRef control);
// The window's content view and its subviews; null for an invalid window.
std::unique_ptr<PPx::View> CreatePPxViewsFromWindow(WindowRef window);
// The named window of the nib (of the current bundle), wrapped; the window is not shown.
std::unique_ptr<PPx::View> CreatePPxViewsFromNib(CFStringRef nibName, CFStringRef windowName);

// A callback object, owned by whoever holds it.
class Function {
public:
    virtual ~Function() = default;
    virtual void operator()() = 0;
};

// A sheet alert that runs the callback of the button pressed, then deletes itself with its
// callbacks. Always made with new; nobody keeps a pointer to it after Show.
class SelfDisposingSheetAlert : public PPx::SheetAlert {
public:
    using PPx::SheetAlert::SheetAlert;
    // Takes the three callbacks (any may be null; earlier ones are deleted) and shows the sheet.
    void Show(WindowRef parent, Function* onOK, Function* onCancel, Function* onOther);

protected:
    ~SelfDisposingSheetAlert() override = default;
    OSStatus DoCommandProcess(PPx::SysCarbonEvent& ioEvent, HICommand& ioCommand, UInt32 inModifiers) override;

private:
    // Destroyed in reverse: Other, Cancel, OK.
    std::unique_ptr<Function> mOK;
    std::unique_ptr<Function> mCancel;
    std::unique_ptr<Function> mOther;
};

// The view object of the control with that ID below the root, or null.
PPx::View* FindViewByID(ControlRef root, ControlID id);
PPx::View* FindViewByID(WindowRef window, ControlID id);
// Does nothing for null; otherwise the view gets (and owns) a BindingsFrameAdapter.
void SetFrameBindings(PPx::View* view, bool left, bool top, bool right, bool bottom);

}
