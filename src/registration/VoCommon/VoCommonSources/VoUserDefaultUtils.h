#pragma once
// Making sure a dictionary lies at a name, or at a dotted path of names, in a mutable dictionary
// or in the user defaults (the categories of the mutable dictionary and of NSUserDefaults).
// A value that is not a dictionary counts as missing.

#include <standin/cocoa.h>

// The entry under `name` as a new mutable copy (a new empty dictionary when there is none), stored
// under the name in place of the entry. Owned by `dictionary`.
CFMutableDictionaryRef insureDictionaryInDictionaryByName(CFMutableDictionaryRef dictionary, CFStringRef name);
// Piece by piece along the path split at "."; the innermost dictionary.
CFMutableDictionaryRef insureDictionaryInDictionaryByPath(CFMutableDictionaryRef dictionary, CFStringRef path);

// The dictionary default under `name` as a new mutable copy, which is not stored back
// (autoreleased); when there is none, a new empty dictionary that is stored under the name.
CFMutableDictionaryRef insureDictionaryInDefaultsByName(NSUserDefaults& defaults, CFStringRef name);
// The first piece of the path through the defaults, every further piece inside the dictionary
// just returned; the innermost dictionary.
CFMutableDictionaryRef insureDictionaryInDefaultsByPath(NSUserDefaults& defaults, CFStringRef path);
