/*
 * setTitle drops its text and has the base show the selected item's title; the own synchronize
 * override does nothing.
 */
#include "VoPopupButton.h"

void VoPopupButton::setTitle(CFStringRef) { NSPopUpButton::synchronizeTitleAndSelectedItem(); }

CFStringRef VoPopupButton::titleOfSelectedItem() const { return NSPopUpButton::titleOfSelectedItem(); }

void VoPopupButton::synchronizeTitleAndSelectedItem() {}
