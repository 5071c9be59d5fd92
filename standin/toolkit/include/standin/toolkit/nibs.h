#pragma once
// Nib templates: our own small XML files ("<name>.nib" in a bundle's Resources folder) that
// describe windows with their view trees and menus. See standin/toolkit/README.md.

#include "standin/toolkit/menus.h"
#include "standin/toolkit/views.h"
#include "standin/toolkit/windows.h"

#include <string>
#include <vector>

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
// A free view tree (one reference, owned by the caller) from a top-level <view name="..."> of the
// nib; fnfErr when there is none.
OSStatus CreateViewFromNib(IBNibRef nib, CFStringRef name, HIViewRef* outView);
// The owner's outlet a nib view is connected to, or the owner's action a control sends; empty
// when the nib names none.
enum class NibConnection { outlet, action };
std::string ViewConnection(HIViewRef view, NibConnection which);
// The menus of the menu bar set from a nib.
const std::vector<MenuRef>& MenuBar();

}
