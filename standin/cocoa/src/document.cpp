/*
 * Owns the document's window controllers. One is made from the window nib name and is kept only if
 * its init succeeds. Each added controller gets this document as owner, and showWindows shows them
 * in the order they were added.
 */
#include "standin/cocoa/document.h"

void NSDocument::makeWindowControllers()
{
    auto controller = std::make_unique<NSWindowController>();
    if (controller->initWithWindowNibName(windowNibName(), this))
        addWindowController(std::move(controller));
}

void NSDocument::addWindowController(std::unique_ptr<NSWindowController> controller)
{
    if (!controller)
        return;
    controller->setDocument(this);
    mControllers.push_back(std::move(controller));
}

void NSDocument::windowControllerDidLoadNib(NSWindowController*) {}

CFDataRef NSDocument::dataRepresentationOfType(CFStringRef) { return nullptr; }

BOOL NSDocument::loadDataRepresentation(CFDataRef, CFStringRef) { return YES; }

void NSDocument::showWindows()
{
    for (auto& controller : mControllers)
        controller->showWindow();
}
