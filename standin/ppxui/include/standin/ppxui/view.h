#pragma once
// View objects over toolkit views. A view object adopts an existing control (Initialize), keeps a
// reference of its own to it, is found again from the control (GetViewObject) and owns the view
// objects added below it. Deleting a view object never disposes the control: the window owns it.

#include "standin/ppxui/event_doers.h"
#include "standin/toolkit.h"

#include <memory>
#include <vector>

namespace PPx {

class View;

// An object a view owns and deletes before its subviews.
class Attachment {
public:
    Attachment() = default;
    virtual ~Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
};

// An attachment with an event target of its own, normally its view's.
class TargetAttachment : public Attachment {
public:
    void SetEventTarget(EventTargetRef target) { mTarget = target; }
    EventTargetRef GetEventTarget() const { return mTarget; }

private:
    EventTargetRef mTarget = nullptr;
};

// Adjusts a view's frame when its superview changes size.
class FrameAdapter {
public:
    virtual ~FrameAdapter() = default;
    virtual void Attach(View& view) = 0;
};

// Binds the view's edges to the same edges of its superview.
class BindingsFrameAdapter : public FrameAdapter {
public:
    BindingsFrameAdapter(bool left, bool top, bool right, bool bottom);
    void Attach(View& view) override;
    bool BindsLeft() const { return mLeft; }
    bool BindsTop() const { return mTop; }
    bool BindsRight() const { return mRight; }
    bool BindsBottom() const { return mBottom; }

private:
    bool mLeft, mTop, mRight, mBottom;
};

class View {
public:
    View();
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Adopts `sysView`: retains it, records this object on it, gives it the frame, visibility and
    // enabled state and, with a super view, embeds it there and adds this object below it. The
    // caller then calls FinishInit. Throws OSError for a control that is not valid.
    void Initialize(HIViewRef sysView, View* superView, const HIRect& frame, bool visible, bool enabled);
    // Runs once the view is initialised on its control.
    virtual void FinishInit() { }
    virtual const char* ClassName() const { return "PPx::View"; }

    HIViewRef GetSysView() const { return mSysView; }
    EventTargetRef GetSysEventTarget() const { return GetControlEventTarget(mSysView); }
    // The view object recorded on a control, or null.
    static View* GetViewObject(HIViewRef sysView);

    // Takes ownership; attachments are deleted last in, first out, before the subviews.
    void AddAttachment(Attachment* attachment);
    // Takes ownership; the subview's control is embedded in this view's control when it is not yet.
    void AddSubView(View* subView);
    View* GetSuperView() const { return mSuperView; }
    const std::vector<std::unique_ptr<View>>& GetSubViews() const { return mSubViews; }

    // Takes ownership of the adapter.
    void SetFrameAdapter(FrameAdapter* adapter);
    FrameAdapter* GetFrameAdapter() const { return mFrameAdapter.get(); }

    HIRect GetFrame() const;
    void SetFrame(const HIRect& frame);
    bool IsVisible() const;
    void SetVisible(bool visible);
    bool IsEnabled() const;
    void SetEnabled(bool enabled);
    SInt32 GetValue() const;
    void SetValue(SInt32 value);
    SInt32 GetMinValue() const;
    SInt32 GetMaxValue() const;
    void SetMinValue(SInt32 value);
    void SetMaxValue(SInt32 value);
    void SetTitle(CFStringRef title);
    // Throws OSError "HIViewSetNeedsDisplay failed" for a disposed control.
    void Invalidate();

private:
    HIViewRef mSysView = nullptr;
    View* mSuperView = nullptr;
    std::vector<std::unique_ptr<View>> mSubViews;
    std::unique_ptr<FrameAdapter> mFrameAdapter;
    std::vector<std::unique_ptr<Attachment>> mAttachments;
};

// The view object of a window's content view.
class WindowContentView : public View {
public:
    // Throws OSError "HIViewFindByID failed" when the window has no content view.
    void Initialize(WindowRef window);
    const char* ClassName() const override { return "PPx::WindowContentView"; }
};

class StaticText : public View {
public:
    void SetText(CFStringRef text);
    const char* ClassName() const override { return "PPx::StaticText"; }
};

class TabView : public View {
public:
    const char* ClassName() const override { return "PPx::TabView"; }
};

#define PPX_SIMPLE_VIEW(Name)                                                  \
    class Name : public View {                                                 \
    public:                                                                    \
        const char* ClassName() const override { return "PPx::" #Name; }       \
    };

PPX_SIMPLE_VIEW(BevelButton)
PPX_SIMPLE_VIEW(ChasingArrows)
PPX_SIMPLE_VIEW(CheckBox)
PPX_SIMPLE_VIEW(CheckBoxGroupBox)
PPX_SIMPLE_VIEW(ClockControl)
PPX_SIMPLE_VIEW(ComboBox)
PPX_SIMPLE_VIEW(DisclosureButton)
PPX_SIMPLE_VIEW(DisclosureTriangle)
PPX_SIMPLE_VIEW(EditTextControl)
PPX_SIMPLE_VIEW(EditUnicodeText)
PPX_SIMPLE_VIEW(IconControl)
PPX_SIMPLE_VIEW(IconPushButton)
PPX_SIMPLE_VIEW(ImageView)
PPX_SIMPLE_VIEW(ImageWell)
PPX_SIMPLE_VIEW(ListBox)
PPX_SIMPLE_VIEW(LittleArrows)
PPX_SIMPLE_VIEW(PictureControl)
PPX_SIMPLE_VIEW(Placard)
PPX_SIMPLE_VIEW(PopupArrow)
PPX_SIMPLE_VIEW(PopupButton)
PPX_SIMPLE_VIEW(PopupGroupBox)
PPX_SIMPLE_VIEW(ProgressBar)
PPX_SIMPLE_VIEW(PushButton)
PPX_SIMPLE_VIEW(RadioButton)
PPX_SIMPLE_VIEW(RadioGroup)
PPX_SIMPLE_VIEW(RelevanceBar)
PPX_SIMPLE_VIEW(RoundButton)
PPX_SIMPLE_VIEW(ScrollBar)
PPX_SIMPLE_VIEW(ScrollView)
PPX_SIMPLE_VIEW(SeparatorLine)
PPX_SIMPLE_VIEW(Slider)
PPX_SIMPLE_VIEW(TextGroupBox)
PPX_SIMPLE_VIEW(WindowHeader)

#undef PPX_SIMPLE_VIEW

// Windows and menus from a nib. Failures throw OSError with the failing call's name.
class SysNib {
public:
    // The nib of that name in the bundle (the main bundle when null).
    explicit SysNib(CFStringRef nibName, CFBundleRef bundle = nullptr);
    ~SysNib();
    SysNib(const SysNib&) = delete;
    SysNib& operator=(const SysNib&) = delete;

    WindowRef CreateWindow(CFStringRef windowName) const;
    MenuRef CreateMenu(CFStringRef menuName) const;
    void SetMenuBar(CFStringRef menuBarName) const;

private:
    IBNibRef mNib = nullptr;
};

}
