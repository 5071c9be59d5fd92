/*
 * Request, answer, content-kind and side codes, plus the record a control's help callback fills.
 * HelpTagAt asks the callback once to supply content and once to dispose of it; the callback
 * answers whether it provided any.
 */
#pragma once
// Help-tag records, as list controls hand them to their help callback.

#include "standin/toolkit/types.h"

using HMContentRequest = SInt16;
using HMContentProvidedType = SInt16;
using HMContentType = UInt32;
using HMTagDisplaySide = SInt16;
enum : HMContentRequest {
    kHMSupplyContent = 0,
    kHMDisposeContent = 1,
};
enum : HMContentProvidedType {
    kHMContentProvided = 0,
    kHMContentNotProvided = 1,
    kHMContentNotProvidedDontPropagate = 2,
};
enum : HMContentType {
    kHMNoContent = 'none',
    kHMCFStringContent = 'cfst',
    kHMCFStringLocalizedContent = 'cfsl',
};
enum : HMTagDisplaySide {
    kHMDefaultSide = 0,
    kHMOutsideBottomCenterAligned = 13,
};
enum : SInt32 { kMacHelpVersion = 3 };
enum { kHMMinimumContentIndex = 0, kHMMaximumContentIndex = 1 };

struct HMHelpContent {
    HMContentType contentType;
    union {
        CFStringRef tagCFString;
        Str255 tagString;
    } u;
};

struct HMHelpContentRec {
    SInt32 version;
    Rect absHotRect;
    HMTagDisplaySide tagSide;
    // Slot 0 becomes HelpTag::text and slot 1 HelpTag::extended, the two indexes bounded by
    // kHMMinimumContentIndex and kHMMaximumContentIndex.
    HMHelpContent content[2];
};
using HMHelpContentPtr = HMHelpContentRec*;
