#pragma once
// A document window of Cocoa views over the toolkit's views, with its first responder, its field
// being edited and the bindings its nib declares: a control's value bound to a key path of a nib
// object (read when the window loads, written when editing ends), through a value transformer by
// name and a formatter by class (which an optional field's empty text bypasses), and a pop-up's
// items bound to a key path.

#include <standin/cocoa/formatting.h>
#include <standin/cocoa/views.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class NSWindow;

// A page of a tab view: a toolkit view whose "identifier" nib attribute names it.
class NSTabViewItem {
public:
    NSTabViewItem(HIViewRef view, CFStringRef identifier);
    ~NSTabViewItem();
    NSTabViewItem(const NSTabViewItem&) = delete;
    NSTabViewItem& operator=(const NSTabViewItem&) = delete;
    CFStringRef identifier() const { return mIdentifier; }
    HIViewRef view() const { return mView; }

private:
    HIViewRef mView;
    CFStringRef mIdentifier;
};

// Over a 'tabs' view whose sub-views are its pages; only the selected page shows.
class NSTabView : public NSView {
public:
    explicit NSTabView(HIViewRef view);
    ~NSTabView() override;
    // Null when there are no pages.
    NSTabViewItem* selectedTabViewItem() const;
    void selectTabViewItemAtIndex(CFIndex index);
    void selectTabViewItemWithIdentifier(CFStringRef identifier);
    // The last page stays selected.
    void selectNextTabViewItem(NSObject* sender);
    CFIndex numberOfTabViewItems() const { return CFIndex(mItems.size()); }
    // The Cocoa view with that tag ("tag" nib attribute) on the selected page, else anywhere in
    // the tab view; null when there is none.
    NSView* viewWithTag(long tag) const;

private:
    friend class NSWindow;
    std::vector<std::unique_ptr<NSTabViewItem>> mItems;
    CFIndex mSelected = -1;
    NSWindow* mWindow = nullptr;
};

// A radio group: its cells are the 'rdio' views below it; a click selects one.
class NSMatrix : public NSControl {
public:
    explicit NSMatrix(HIViewRef view);
    ~NSMatrix() override;
    // Null when no cell is selected.
    HIViewRef selectedCell() const;
    // Autoreleased; null when none is selected (ours, for the selected cell's title).
    CFStringRef titleOfSelectedCell() const;
    void selectCell(HIViewRef cell);

private:
    static OSStatus HandleClick(EventHandlerCallRef, EventRef event, void* matrix);
    // One per cell, removed with the matrix so a later click finds no freed matrix.
    std::vector<std::pair<HIViewRef, EventHandlerRef>> mHandlers;
};

class NSTextView : public NSView {
public:
    using NSView::NSView;
    void setString(CFStringRef text);
    // Retained by the caller.
    CFStringRef copyString() const;
};

class NSBox : public NSView {
public:
    using NSView::NSView;
    void setHidden(BOOL hidden);
    BOOL isHidden() const;
};

class NSProgressIndicator : public NSView {
public:
    using NSView::NSView;
    void startAnimation(NSObject* sender);
    void stopAnimation(NSObject* sender);
    BOOL isAnimating() const { return mAnimating ? YES : NO; }

private:
    bool mAnimating = false;
};

// A check box ('cbox'): a click turns it on or off.
class NSCheckBox : public NSControl {
public:
    explicit NSCheckBox(HIViewRef view);
    ~NSCheckBox() override;
    BOOL state() const;
    void setState(BOOL on);

private:
    static OSStatus HandleClick(EventHandlerCallRef, EventRef, void* box);
    EventHandlerRef mHandler = nullptr;
};

struct NSBinding {
    NSView* control = nullptr;
    NSObject* target = nullptr;
    CFStringRef keyPath = nullptr;       // owned
    CFStringRef transformerName = nullptr; // owned; may be null
    std::shared_ptr<NSFormatter> formatter;
    // An optional field ("optional" nib attribute): an empty text is the empty answer (nil), which
    // the formatter is not asked about.
    bool emptyAllowed = false;
};

class NSWindow : public NSObject {
public:
    explicit NSWindow(WindowRef window);
    ~NSWindow() override;

    WindowRef windowRef() const { return mWindow; }
    // Ends the editing of the field that is first responder (which may refuse); null, or the
    // window itself, makes the window first responder. NO when the old one would not resign.
    BOOL makeFirstResponder(NSObject* responder);
    NSObject* firstResponder() const { return mFirstResponder; }
    // Hands the edited text to the bindings; a formatter that refuses keeps the field as it is.
    void endEditingFor(NSObject* object);
    // The Cocoa object of a toolkit view of this window, or null.
    NSView* cocoaViewFor(HIViewRef view) const;

    // Ours: typing from the keyboard into the first responder (a text field takes the text,
    // replacing it when it has just become first responder; a pop-up selects the first item
    // that begins with it). NO when the first responder takes no text.
    BOOL typeText(CFStringRef text);
    // Reads every binding's value into its control.
    void refreshBindings();

    // Nib loading.
    void adopt(std::unique_ptr<NSView> view);
    void keep(std::shared_ptr<NSObject> object) { mObjects.push_back(std::move(object)); }
    void addBinding(NSBinding binding);
    void addContentBinding(NSPopUpButton* popUp, NSObject* target, CFStringRef keyPath);
    // A bound control changed by the user (a click): its value goes to the model now.
    void controlChanged(NSView* control);

private:
    const NSBinding* bindingOf(NSView* control) const;
    void readBinding(const NSBinding& binding);
    // NO when the formatter refused the field's text.
    BOOL commitField(NSTextField* field);

    WindowRef mWindow;
    std::vector<std::unique_ptr<NSView>> mViews;
    std::map<HIViewRef, NSView*> mByView;
    std::vector<std::shared_ptr<NSObject>> mObjects;
    std::vector<NSBinding> mBindings;
    NSObject* mFirstResponder = nullptr;
    bool mReplaceOnType = false;
};

namespace standin::cocoa {

// Builds the Cocoa side of a window loaded from the nib at `nibPath`: the objects its <object>
// elements name (made from the class table, connected to the owner's outlets), a Cocoa object
// per view that names an outlet, an action, a binding or a class, their connections to the owner
// or to a nib object ("name.outlet"), and the bindings; then reads the bindings.
std::shared_ptr<NSWindow> AwakeNibWindow(WindowRef window, const std::string& nibPath, NSObject& owner);

// A view class by name for the nib's "class" attribute (a subclass of a stand-in view).
using ViewFactory = std::unique_ptr<NSView> (*)(HIViewRef view);
void RegisterViewClass(const char* name, ViewFactory make);

// The key window's Cocoa window (the front visible one that has one), or null.
NSWindow* KeyWindow();
// The Cocoa window of a toolkit window, or null.
NSWindow* CocoaWindowFor(WindowRef window);

}
