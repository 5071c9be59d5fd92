#pragma once
// The user's login items: the array "AutoLaunchedApplicationDictionary" of the preferences domain
// "loginwindow" (current user, any host), one dictionary per item with "Path" and "Hide".

#include <standin/cf.h>

enum UpdateLoginItemsAction : int {
    kAddIfNotFound = 0,
    kAddToEndIfNotFoundButMoveToEndIfPresent = 1,
    kRemoveIfFound = 2,
    kJustSeeIfItsThere = 3,
    kMoveToEndIfPresent = 4,
};

// For the query: whether `application` is a login item. Otherwise: whether the login items were
// changed and written. With `helperName`, stale entries of the same helper at other paths are removed.
Boolean UpdateLoginItems(CFURLRef application, CFStringRef helperName, UpdateLoginItemsAction action);
