#pragma once
// AppKit as far as the page-layout plug-in's favourites window calls it: a window controller
// whose window comes from a nib of the toolkit stand-in, and a headless table view drawn into the
// window's picture. Outlets and column bindings, which a real nib would connect, are connected by
// the controller's `awakeFromNib`.

#include <standin/cocoa/foundation.h>
#include <standin/cocoa/runtime.h>
#include <standin/toolkit.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Takes over a view of a loaded window: draws one line per row with a cell per column, and a click
// on a check-box cell sets the row's value to the opposite of what it shows.
class NSTableView {
public:
    enum class CellKind { text, checkBox };
    struct Column {
        std::string title;
        float width;
        CellKind kind;
        std::function<std::string(std::size_t row)> text;    // text cells
        std::function<BOOL(std::size_t row)> value;           // check-box cells
        std::function<void(std::size_t row, BOOL)> setValue;  // check-box cells
    };

    static constexpr float kHeaderHeight = 18;
    static constexpr float kRowHeight = 18;
    static constexpr float kCheckBoxSize = 12;

    explicit NSTableView(HIViewRef view);
    ~NSTableView();
    NSTableView(const NSTableView&) = delete;
    NSTableView& operator=(const NSTableView&) = delete;

    void bindRowCount(std::function<std::size_t()> rowCount);
    void addTableColumn(Column column);
    std::size_t numberOfRows() const;
    // Redraws on the next pass of the main loop.
    void reloadData();
    HIViewRef view() const { return mView; }
    // The check box of a row and column in the window's content coordinates (ours, for tests and
    // scripts that click it); an empty rectangle when there is none.
    HIRect checkBoxFrame(std::size_t row, std::size_t column) const;

private:
    static OSStatus HandleEvent(EventHandlerCallRef, EventRef event, void* table);
    void Draw(CGContextRef context) const;
    void Click(HIPoint where) const;

    HIViewRef mView;
    EventHandlerRef mHandler = nullptr;
    std::function<std::size_t()> mRowCount;
    std::vector<Column> mColumns;
};

class NSDocument;
class NSWindow;

class NSWindowController {
public:
    NSWindowController() = default;
    virtual ~NSWindowController();
    NSWindowController(const NSWindowController&) = delete;
    NSWindowController& operator=(const NSWindowController&) = delete;

    // Keeps the nib's name; NO (the controller is nil to its caller) when `bundle` holds no
    // "<nibName>.nib" among its resources.
    [[nodiscard]] BOOL initWithWindowNibName(CFBundleRef bundle, CFStringRef nibName);
    // The main bundle's nib; its views and objects are connected to `owner` (not retained) and
    // their bindings made when the window loads.
    [[nodiscard]] BOOL initWithWindowNibName(CFStringRef nibName, NSObject* owner);
    void setDocument(NSDocument* document) { mDocument = document; }
    NSDocument* document() const { return mDocument; }
    // The window's title for the document's name; by default the name itself.
    virtual CFStringRef windowTitleForDocumentDisplayName(CFStringRef displayName) { return displayName; }
    // The Cocoa side of the loaded window (owner given), or null.
    NSWindow* cocoaWindow() const { return mCocoaWindow.get(); }
    // Loads the nib's window "Window" on first use; null when it cannot be loaded.
    WindowRef window();
    BOOL isWindowLoaded() const { return mWindow != nullptr; }
    // Loads the window when needed, shows it and brings it to the front.
    void showWindow();

protected:
    // After the window is loaded: connect outlets and bindings.
    virtual void awakeFromNib() {}
    virtual void windowDidLoad() {}

private:
    static OSStatus HandleClose(EventHandlerCallRef, EventRef, void* window);

    std::string mNibPath;
    WindowRef mWindow = nullptr;
    NSObject* mOwner = nullptr;
    NSDocument* mDocument = nullptr;
    std::shared_ptr<NSWindow> mCocoaWindow;
};
