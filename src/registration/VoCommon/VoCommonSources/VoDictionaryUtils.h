#pragma once
// The dictionary category DictionaryUtils.

#include <standin/cocoa.h>

// YES when the dictionary's value under `key` is a string equal to `string` ignoring letter case.
BOOL dictionaryContainsString(CFDictionaryRef dictionary, CFStringRef string, CFStringRef key);
