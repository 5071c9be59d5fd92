/*
 * Wraps controls that already exist, from nibs, windows or single views, in view objects, choosing
 * each object's class from a registry keyed by control signature and kind. CreatePPxView fills the
 * registry with the built-in classes on its first call, looks up the control's kind, and falls
 * back to the generic HIView wrapper when nothing matches. CreateSubViewsFromSysView walks the
 * control tree depth first and hands each new object to its parent. The registry is one
 * process-wide map, so a key registered before the first CreatePPxView call keeps its factory over
 * the built-in one. The tab view, the self-deleting sheet alert, ID lookup and frame bindings sit
 * alongside.
 */
#include "PPxUtils.h"

#include "QvxMacUtils.h"
#include "PPxAuxDataBrowser.h"

namespace PPxUtils {

// Installs the value-changed handler so later tab switches reach DoControlValueFieldChanged, then
// syncs the panes once so the initial selection is shown right away.
void TabView::FinishInit()
{
    PPx::ControlValueFieldChangedDoer::Install(GetSysEventTarget());
    ShowHideTabs();
}

// The next handler runs first so the control already holds the new value when ShowHideTabs reads
// it; that handler's status is passed on unchanged.
OSStatus TabView::DoControlValueFieldChanged(PPx::SysCarbonEvent& ioEvent, ControlRef)
{
    const OSStatus status = ioEvent.CallNextHandler();
    ShowHideTabs();
    return status;
}

// Pane i is shown only when i equals the selected value, and every other pane found is hidden:
// with maximum 3 and value 2, panes (sig,1) and (sig,3) are hidden and (sig,2) shown. IDs with no
// pane below the tab control are skipped; a failed HIViewSetVisible throws and leaves the later
// panes as they were.
void TabView::ShowHideTabs()
{
    const SInt32 selected = GetValue();
    ControlID id {};
    GetControlID(GetSysView(), &id);
    const SInt32 maximum = GetControl32BitMaximum(GetSysView());
    for (SInt32 i = 1; i <= maximum; ++i) {
        HIViewRef pane = nullptr;
        if (HIViewFindByID(GetSysView(), ControlID { id.signature, i }, &pane) != noErr || !IsValidControlHandle(pane))
            continue;
        PPx::ThrowIfOSError(HIViewSetVisible(pane, i == selected), "HIViewSetVisible failed");
    }
}

// A function-local static, so the map exists before any registration, even one made during static
// initialization elsewhere.
std::map<Registrar::Key, Registrar::Factory>& Registrar::Views()
{
    static std::map<Key, Factory> views;
    return views;
}

// A null factory is ignored, and emplace keeps an existing entry, so re-registering a key changes
// nothing until UnregisterView removes it.
void Registrar::RegisterView(Key key, Factory factory)
{
    if (factory)
        Views().emplace(key, factory);
}

void Registrar::UnregisterView(Key key) { Views().erase(key); }
bool Registrar::IsRegistered(Key key) { return Views().count(key) != 0; }

// Copies the control's frame, latent visibility and enabled state into the new object so it
// mirrors the control as it stands.
void Registrar::Adopt(PPx::View& view, ControlRef control)
{
    HIRect frame {};
    PPx::ThrowIfOSError(HIViewGetFrame(control, &frame), "HIViewGetFrame failed");
    HIViewRef disabled = nullptr;
    // HIViewIsEnabled also reports false when an ancestor is disabled; the control counts as
    // enabled unless it is itself the disabled view.
    const bool enabled = HIViewIsEnabled(control, &disabled) || disabled != control;
    view.Initialize(control, nullptr, frame, HIViewIsLatentlyVisible(control), enabled);
    view.FinishInit();
}

void Registrar::RegisterBuiltInViews()
{
    constexpr UInt32 apple = kControlKindSignatureApple;
    RegisterView<PPxUtils::TabView>(apple, 'tabs');
    RegisterView<PPx::BevelButton>(apple, 'bevl');
    RegisterView<PPx::ChasingArrows>(apple, 'carr');
    RegisterView<PPx::CheckBox>(apple, 'cbox');
    RegisterView<PPx::CheckBoxGroupBox>(apple, 'cgrp');
    RegisterView<PPx::ClockControl>(apple, 'clck');
    RegisterView<PPx::ComboBox>(apple, 'cbbx');
    RegisterView<PPx::DisclosureButton>(apple, 'disb');
    RegisterView<PPx::DisclosureTriangle>(apple, 'dist');
    RegisterView<PPx::EditTextControl>(apple, 'etxt');
    RegisterView<PPx::EditUnicodeText>(apple, 'eutx');
    RegisterView<PPx::IconControl>(apple, 'icon');
    RegisterView<PPx::IconPushButton>(apple, 'picn');
    RegisterView<PPx::ImageView>(apple, 'imag');
    RegisterView<PPx::ImageWell>(apple, 'well');
    RegisterView<PPx::ListBox>(apple, 'lbox');
    RegisterView<PPx::LittleArrows>(apple, 'larr');
    RegisterView<PPx::PictureControl>(apple, 'pict');
    RegisterView<PPx::Placard>(apple, 'plac');
    RegisterView<PPx::PopupArrow>(apple, 'parr');
    RegisterView<PPx::PopupButton>(apple, 'popb');
    RegisterView<PPx::PopupGroupBox>(apple, 'pgrp');
    RegisterView<PPx::ProgressBar>(apple, 'prgb');
    RegisterView<PPx::PushButton>(apple, 'push');
    RegisterView<PPx::RadioButton>(apple, 'rdio');
    RegisterView<PPx::RadioGroup>(apple, 'rgrp');
    RegisterView<PPx::RelevanceBar>(apple, 'relb');
    RegisterView<PPx::RoundButton>(apple, 'rndb');
    RegisterView<PPx::ScrollBar>(apple, 'sbar');
    RegisterView<PPx::ScrollView>(apple, 'scrl');
    RegisterView<PPx::SeparatorLine>(apple, 'sepa');
    RegisterView<PPx::Slider>(apple, 'sldr');
    RegisterView<PPx::StaticText>(apple, 'stxt');
    RegisterView<PPx::TextGroupBox>(apple, 'grpb');
    RegisterView<PPx::WindowHeader>(apple, 'whed');
    RegisterView<PPxAux::DataBrowser>(apple, 'datb');
}

std::unique_ptr<PPx::View> Registrar::CreatePPxView(ControlRef control)
{
    // The static's initializer registers the built-ins exactly once, on the first call.
    static const bool builtInsEntered = (RegisterBuiltInViews(), true);
    (void)builtInsEntered;
    ControlKind kind { 0, 0 };
    // A control whose kind cannot be read gets key (0,0), which no built-in uses, so it becomes an
    // HIView unless (0,0) was registered.
    if (GetControlKind(control, &kind) != noErr)
        kind = ControlKind { 0, 0 };
    auto found = Views().find(Key { kind.signature, kind.kind });
    Factory factory = found != Views().end() ? found->second : &CreateView<PPxUtils::HIView>;
    return factory(control);
}

PPx::View* CreateSubViewsFromSysView(PPx::View* parent)
{
    if (!parent)
        return nullptr;
    HIViewFeatures features = 0;
    HIViewGetFeatures(parent->GetSysView(), &features);
    // Controls without kHIViewFeatureAllowsSubviews are leaves, so the parent comes back with no
    // children added.
    if (!(features & kHIViewFeatureAllowsSubviews))
        return parent;
    // Each subview is wrapped, given to the parent, then recursed into; the raw pointer is taken
    // before release because `made` is empty afterwards. The loop stops at the first invalid
    // handle, which ends the sibling list.
    for (HIViewRef sub = HIViewGetFirstSubview(parent->GetSysView()); IsValidControlHandle(sub); sub = HIViewGetNextView(sub)) {
        std::unique_ptr<PPx::View> made;
        try {
            made = Registrar::CreatePPxView(sub);
            PPx::View* added = made.get();
            parent->AddSubView(made.release());
            CreateSubViewsFromSysView(added);
        } catch (...) {
            // This subview and everything below it stay unwrapped; `made` frees an object not yet added.
        }
    }
    return parent;
}

std::unique_ptr<PPx::View> CreatePPxViewsFromView(ControlRef control)
{
    if (!IsValidControlHandle(control))
        return nullptr;
    // The top control is always the generic HIView, whatever its kind; only its subviews go
    // through the registry.
    std::unique_ptr<PPx::View> top = Registrar::CreateView<PPxUtils::HIView>(control);
    CreateSubViewsFromSysView(top.get());
    return top;
}

std::unique_ptr<PPx::View> CreatePPxViewsFromWindow(WindowRef window)
{
    if (!IsValidWindowPtr(window))
        return nullptr;
    auto content = std::make_unique<PPx::WindowContentView>();
    content->Initialize(window);
    content->FinishInit();
    CreateSubViewsFromSysView(content.get());
    return content;
}

std::unique_ptr<PPx::View> CreatePPxViewsFromNib(CFStringRef nibName, CFStringRef windowName)
{
    // The nib is read from qvx's bundle; the nib object is released when this returns, after the
    // window has been made from it.
    PPx::SysNib nib(nibName, qvx::GetBundle().Get());
    return CreatePPxViewsFromWindow(nib.CreateWindow(windowName));
}

void SelfDisposingSheetAlert::Show(WindowRef parent, Function* onOK, Function* onCancel, Function* onOther)
{
    mOK.reset(onOK);
    mCancel.reset(onCancel);
    mOther.reset(onOther);
    PPx::SheetAlert::Show(parent, nullptr, 0, 0, 0);
}

// The sheet closes first, then the callback for the command runs; any other command, or a null
// callback, runs nothing. Base handling follows and the object deletes itself last, so the saved
// result is returned without touching any member after the delete.
OSStatus SelfDisposingSheetAlert::DoCommandProcess(PPx::SysCarbonEvent& ioEvent, HICommand& ioCommand, UInt32 inModifiers)
{
    Close();
    Function* callback = nullptr;
    switch (ioCommand.commandID) {
    case kHICommandOK: callback = mOK.get(); break;
    case kHICommandCancel: callback = mCancel.get(); break;
    case kHICommandOther: callback = mOther.get(); break;
    default: break;
    }
    if (callback) {
        try {
            (*callback)();
        } catch (...) {
            // The alert goes away whatever its callback did.
        }
    }
    const OSStatus result = PPx::SheetAlert::DoCommandProcess(ioEvent, ioCommand, inModifiers);
    delete this; // self-managing: see the class comment
    return result;
}

PPx::View* FindViewByID(ControlRef root, ControlID id)
{
    HIViewRef found = nullptr;
    // A failed search and a null result both give null before GetViewObject is asked.
    if (HIViewFindByID(root, id, &found) != noErr || !found)
        return nullptr;
    return PPx::View::GetViewObject(found);
}

// Searches the whole window, starting at its root view.
PPx::View* FindViewByID(WindowRef window, ControlID id) { return FindViewByID(HIViewGetRoot(window), id); }

void SetFrameBindings(PPx::View* view, bool left, bool top, bool right, bool bottom)
{
    // The adapter is made with new only when there is a view to take it.
    if (view)
        view->SetFrameAdapter(new PPx::BindingsFrameAdapter(left, top, right, bottom));
}

}
