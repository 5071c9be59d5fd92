#pragma once
// Names of menus, sets and applications as the original file system compares them.

#include <standin/cf.h>

// Equal when their upper-case forms compare equal without regard to case; a null string equals
// nothing.
bool CFStringCaseInsensitiveEqual(CFStringRef a, CFStringRef b);
