#pragma once
// NSDocument as the form uses it: a document that is never saved, with window controllers over
// its nib, whose owner it is.

#include <standin/cocoa/appkit.h>
#include <standin/cocoa/runtime.h>

#include <memory>
#include <vector>

class NSDocument : public NSObject {
public:
    NSDocument* init() override { return this; }
    // The nib's name (autoreleased), or null.
    virtual CFStringRef windowNibName() { return nullptr; }
    // By default one controller over windowNibName with the document as owner.
    virtual void makeWindowControllers();
    void addWindowController(std::unique_ptr<NSWindowController> controller);
    const std::vector<std::unique_ptr<NSWindowController>>& windowControllers() const { return mControllers; }
    virtual void windowControllerDidLoadNib(NSWindowController* controller);
    virtual CFDataRef dataRepresentationOfType(CFStringRef type);
    virtual BOOL loadDataRepresentation(CFDataRef data, CFStringRef type);
    // "Untitled" for the document that was never saved.
    CFStringRef displayName() const { return CFSTR("Untitled"); }
    void showWindows();

private:
    std::vector<std::unique_ptr<NSWindowController>> mControllers;
};
