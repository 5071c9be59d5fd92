/*
 * Pairs each HIView with a View object. Initialize retains the system view and stores the object's
 * address in a control property, and GetViewObject reads that address back. A View owns its
 * subviews, attachments and frame adapter. It tears down attachments first and subviews next, then
 * drops the property and releases the system view. Most accessors forward to HIView or Control
 * Manager calls and throw OSError when those fail. WindowContentView wraps a window's content
 * view, and SysNib creates windows, menus and the menu bar from a nib.
 */
#include "standin/ppxui/view.h"

#include <algorithm>

namespace PPx {

namespace {

// Where a control records its view object.
constexpr OSType kViewObjectCreator = 'PPx ';
constexpr OSType kViewObjectTag = 'vobj';

}

BindingsFrameAdapter::BindingsFrameAdapter(bool left, bool top, bool right, bool bottom)
    : mLeft(left)
    , mTop(top)
    , mRight(right)
    , mBottom(bottom)
{
}

void BindingsFrameAdapter::Attach(View& view)
{
    HILayoutInfo layout {};
    HIViewGetLayoutInfo(view.GetSysView(), &layout);
    // A side that is bound attaches to the superview, because the relative view is null. Left and
    // top bind to the minimum edge, right and bottom to the maximum edge, and an unbound side gets
    // kHILayoutBindNone.
    auto side = [](bool bound, HIBindingKind kind) { return HISideBinding { nullptr, bound ? kind : HIBindingKind(kHILayoutBindNone), 0 }; };
    layout.binding.left = side(mLeft, kHILayoutBindMin);
    layout.binding.top = side(mTop, kHILayoutBindMin);
    layout.binding.right = side(mRight, kHILayoutBindMax);
    layout.binding.bottom = side(mBottom, kHILayoutBindMax);
    HIViewSetLayoutInfo(view.GetSysView(), &layout);
}

View::View() = default;

View::~View()
{
    // Attachments go first: they may still read the views below.
    while (!mAttachments.empty())
        mAttachments.pop_back();
    // Subviews are destroyed while this view's system view is still retained.
    mSubViews.clear();
    if (mSysView) {
        View* recorded = nullptr;
        // The property is removed only if it still points at this object, so a newer View that
        // took over the same control keeps its record.
        if (GetControlProperty(mSysView, kViewObjectCreator, kViewObjectTag, sizeof recorded, nullptr, &recorded) == noErr
            && recorded == this)
            RemoveControlProperty(mSysView, kViewObjectCreator, kViewObjectTag);
        CFRelease(mSysView);
    }
}

void View::AddAttachment(Attachment* attachment)
{
    // Takes ownership of the attachment. The destructor pops attachments from the back, so they
    // are destroyed in reverse order of adding.
    mAttachments.emplace_back(attachment);
}

void View::Initialize(HIViewRef sysView, View* superView, const HIRect& frame, bool visible, bool enabled)
{
    if (!IsValidControlHandle(sysView))
        throw OSError(errUnknownControl, "IsValidControlHandle failed");
    // The new view is retained before the old one is released, so initialising again with the same
    // view never drops its count to zero.
    CFRetain(sysView);
    if (mSysView)
        CFRelease(mSysView);
    mSysView = sysView;
    View* self = this;
    // Stores this object's address, which is what GetViewObject later returns for the control.
    ThrowIfOSError(SetControlProperty(sysView, kViewObjectCreator, kViewObjectTag, sizeof self, &self),
        "SetControlProperty failed");
    ThrowIfOSError(HIViewSetFrame(sysView, &frame), "HIViewSetFrame failed");
    ThrowIfOSError(HIViewSetVisible(sysView, visible), "HIViewSetVisible failed");
    ThrowIfOSError(HIViewSetEnabled(sysView, enabled), "HIViewSetEnabled failed");
    // From here on the superview owns this object.
    if (superView)
        superView->AddSubView(this);
}

View* View::GetViewObject(HIViewRef sysView)
{
    View* view = nullptr;
    // A control that no View has initialised has no property, so this yields nullptr.
    if (GetControlProperty(sysView, kViewObjectCreator, kViewObjectTag, sizeof view, nullptr, &view) != noErr)
        return nullptr;
    return view;
}

void View::AddSubView(View* subView)
{
    // A null child, or one already under this view, is ignored, so a child is never owned twice.
    if (!subView || subView->mSuperView == this)
        return;
    std::unique_ptr<View> owned(subView);
    // The system parent changes only when it differs; a child with no system view yet is simply
    // adopted.
    if (subView->mSysView && HIViewGetSuperview(subView->mSysView) != mSysView) {
        OSStatus status = HIViewAddSubview(mSysView, subView->mSysView);
        if (status != noErr) {
            owned.release(); // the caller keeps it when it cannot be added
            throw OSError(status, "HIViewAddSubview failed");
        }
    }
    subView->mSuperView = this;
    mSubViews.push_back(std::move(owned));
}

void View::SetFrameAdapter(FrameAdapter* adapter)
{
    // A null adapter just drops the current one, and a new adapter applies its bindings at once.
    mFrameAdapter.reset(adapter);
    if (mFrameAdapter)
        mFrameAdapter->Attach(*this);
}

HIRect View::GetFrame() const
{
    HIRect frame {};
    ThrowIfOSError(HIViewGetFrame(mSysView, &frame), "HIViewGetFrame failed");
    return frame;
}

void View::SetFrame(const HIRect& frame) { ThrowIfOSError(HIViewSetFrame(mSysView, &frame), "HIViewSetFrame failed"); }
// Reports latent visibility: true when the view is set visible, even if an ancestor is hidden.
bool View::IsVisible() const { return HIViewIsLatentlyVisible(mSysView); }
void View::SetVisible(bool visible) { ThrowIfOSError(HIViewSetVisible(mSysView, visible), "HIViewSetVisible failed"); }
bool View::IsEnabled() const { return HIViewIsEnabled(mSysView, nullptr); }
void View::SetEnabled(bool enabled) { ThrowIfOSError(HIViewSetEnabled(mSysView, enabled), "HIViewSetEnabled failed"); }
SInt32 View::GetValue() const { return GetControl32BitValue(mSysView); }
void View::SetValue(SInt32 value) { SetControl32BitValue(mSysView, value); }
SInt32 View::GetMinValue() const { return GetControl32BitMinimum(mSysView); }
SInt32 View::GetMaxValue() const { return GetControl32BitMaximum(mSysView); }
void View::SetMinValue(SInt32 value) { SetControl32BitMinimum(mSysView, value); }
void View::SetMaxValue(SInt32 value) { SetControl32BitMaximum(mSysView, value); }

void View::SetTitle(CFStringRef title)
{
    ThrowIfOSError(SetControlTitleWithCFString(mSysView, title), "SetControlTitleWithCFString failed");
}

void View::Invalidate() { ThrowIfOSError(HIViewSetNeedsDisplay(mSysView, true), "HIViewSetNeedsDisplay failed"); }

void WindowContentView::Initialize(WindowRef window)
{
    HIViewRef content = nullptr;
    // An invalid window is reported as errInvalidWindowPtr through the same throw.
    ThrowIfOSError(IsValidWindowPtr(window) ? HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content)
                                            : OSStatus(errInvalidWindowPtr),
        "HIViewFindByID failed");
    HIRect frame {};
    HIViewGetFrame(content, &frame);
    // The content view keeps its current frame, visibility and enabled state. With no superview,
    // no View adopts it.
    View::Initialize(content, nullptr, frame, HIViewIsLatentlyVisible(content), HIViewIsEnabled(content, nullptr));
}

void StaticText::SetText(CFStringRef text)
{
    // The address of the CFStringRef is passed, with its size as the data size.
    ThrowIfOSError(SetControlData(GetSysView(), 0, kControlStaticTextCFStringTag, sizeof text, &text),
        "SetControlData failed");
}

SysNib::SysNib(CFStringRef nibName, CFBundleRef bundle)
{
    // A null bundle means the main bundle.
    ThrowIfOSError(CreateNibReferenceWithCFBundle(bundle ? bundle : CFBundleGetMainBundle(), nibName, &mNib),
        "CreateNibReferenceWithCFBundle failed");
}

SysNib::~SysNib() { DisposeNibReference(mNib); }

WindowRef SysNib::CreateWindow(CFStringRef windowName) const
{
    WindowRef window = nullptr;
    ThrowIfOSError(CreateWindowFromNib(mNib, windowName, &window), "CreateWindowFromNib failed");
    return window;
}

MenuRef SysNib::CreateMenu(CFStringRef menuName) const
{
    MenuRef menu = nullptr;
    ThrowIfOSError(CreateMenuFromNib(mNib, menuName, &menu), "CreateMenuFromNib failed");
    return menu;
}

void SysNib::SetMenuBar(CFStringRef menuBarName) const
{
    ThrowIfOSError(SetMenuBarFromNib(mNib, menuBarName), "SetMenuBarFromNib failed");
}

}
