#pragma once
// Nib templates: our own small XML files ("<name>.nib" in a bundle's Resources folder) that
// describe windows with their view trees and menus. See standin/toolkit/README.md.

#include "standin/toolkit/menus.h"
#include "standin/toolkit/views.h"
#include "standin/toolkit/windows.h"

struct OpaqueIBNibRef;
using IBNibRef = OpaqueIBNibRef*;

// Opens "<name>.nib" from the bundle's Resources folder; fnfErr when missing, paramErr when
// the file is not a valid template.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNib);
// The main bundle's nib.
OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNib);
void DisposeNibReference(IBNibRef nib);
// A new hidden window with its views; errUnknownControl-free: a missing window name is fnfErr.
OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef name, WindowRef* outWindow);
OSStatus CreateMenuFromNib(IBNibRef nib, CFStringRef name, MenuRef* outMenu);
OSStatus SetMenuBarFromNib(IBNibRef nib, CFStringRef name);

namespace standin::toolkit {

// Opens a nib file by path (images named in it are looked up as "<name>.png" beside it).
OSStatus CreateNibReferenceFromPath(const char* path, IBNibRef* outNib);
// The menus of the menu bar set from a nib.
const std::vector<MenuRef>& MenuBar();

}
