#pragma once
// Cocoa views over the toolkit's views: they draw into their window's picture, show in snapshots,
// and a click on a button sends its action. A nib's "view" template is loaded with an owner, whose
// outlets and actions its views are connected to by name.

#include <standin/cocoa/foundation.h>
#include <standin/cocoa/runtime.h>
#include <standin/toolkit.h>

#include <memory>
#include <string>
#include <vector>

class NSBundle;

class NSView : public NSObject {
public:
    // Keeps a reference to the toolkit view.
    explicit NSView(HIViewRef view);
    ~NSView() override;

    HIViewRef view() const { return mView; }
    // The window the view is in, or null.
    WindowRef window() const;
    // Puts the view into another (a window's content view, for a host); the view keeps its frame.
    void addToView(HIViewRef parent);
    void removeFromSuperview();
    // Owns the Cocoa objects of the views below it (nib loading).
    void adopt(std::unique_ptr<NSView> subview);

private:
    HIViewRef mView;
    std::vector<std::unique_ptr<NSView>> mSubviews;
};

class NSControl : public NSView {
public:
    using NSView::NSView;
    void setEnabled(BOOL enabled);
    BOOL isEnabled() const;
    // The action sent to the target; set by the nib loader from the owner's action table.
    void setAction(NSObject::Action action) { mAction = std::move(action); }
    // Sends the action with this control as sender; NO when there is none.
    BOOL sendAction();

private:
    NSObject::Action mAction;
};

class NSButton : public NSControl {
public:
    // A click on the enabled button sends its action.
    explicit NSButton(HIViewRef view);
    ~NSButton() override;
    void setTitle(CFStringRef title);
    // Retained by the caller.
    CFStringRef copyTitle() const;

private:
    static OSStatus HandleClick(EventHandlerCallRef, EventRef, void* button);
    EventHandlerRef mHandler = nullptr;
};

class NSTextField : public NSControl {
public:
    using NSControl::NSControl;
    void setStringValue(CFStringRef text);
    // The text without its first "&" (the mnemonic mark).
    void setTitleWithMnemonic(CFStringRef text);
    CFStringRef copyStringValue() const;
};

// A pop-up button over a toolkit view: its items, the selected one and the title it shows.
class NSPopUpButton : public NSControl {
public:
    using NSControl::NSControl;
    void addItemWithTitle(CFStringRef title);
    void removeAllItems();
    CFIndex numberOfItems() const { return CFIndex(mItems.size()); }
    // -1 for none; an index out of range selects none.
    void selectItemAtIndex(CFIndex index);
    CFIndex indexOfSelectedItem() const { return mSelected; }
    // The title shown.
    virtual void setTitle(CFStringRef title);
    // Autoreleased; null when no item is selected.
    virtual CFStringRef titleOfSelectedItem() const;
    // Shows the selected item's title.
    virtual void synchronizeTitleAndSelectedItem();
    // Retained by the caller.
    CFStringRef copyTitle() const;

private:
    std::vector<std::u16string> mItems;
    CFIndex mSelected = -1;
};

namespace standin::cocoa {

// Loads the view template `viewName` of the nib `nibName` in the bundle's resources: every view
// that names an outlet or an action gets its Cocoa object (a button for 'push', a text field for
// text kinds, a plain view otherwise), owned by the returned top view; outlets and actions are
// connected to `owner`. Null when the nib or the template is missing, with a line on standard error.
std::unique_ptr<NSView> LoadNibView(NSBundle& bundle, CFStringRef nibName, CFStringRef viewName, NSObject& owner);

}
