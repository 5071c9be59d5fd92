/*
 * Registers ProdRegDocument and fills the document's header fields. It builds parallel arrays of
 * tags and values, a dictionary mapping each tag to its value, and the registration window's
 * title. It then calls mergeCmdLineFields with the given key on that dictionary.
 */
#include "ProdRegDocument.h"

NS_REGISTER_CLASS(ProdRegDocument);

ProdRegDocument* ProdRegDocument::init() { return VoRegDocument::init() ? this : nullptr; }

void ProdRegDocument::setUpHeaders()
{
    const void* tags[] = { CFSTR("MFGR"), CFSTR("PROD"), CFSTR("RgVr"), CFSTR("BlVr"), CFSTR("VERS"), CFSTR("VRST"),
        CFSTR("PRNM"), CFSTR("LANG") };
    const void* values[] = { CFSTR("KRVC"), CFSTR("KRV1"), CFSTR("M060508"), CFSTR("M060907PPK"), CFSTR("0103"),
        CFSTR("0103 (EN)"), CFSTR("Karvesta Product"), CFSTR("EN") };
    // count comes from tags alone, so the values array must keep the same length and order.
    constexpr CFIndex count = CFIndex(sizeof tags / sizeof tags[0]);
    // Releasing the previous objects lets setUpHeaders run more than once without piling up
    // references.
    if (mHeaderTags)
        CFRelease(mHeaderTags);
    if (mHeaderVals)
        CFRelease(mHeaderVals);
    if (mHeaderFileFields)
        CFRelease(mHeaderFileFields);
    if (mRegAppTitle)
        CFRelease(mRegAppTitle);
    mHeaderTags = CFArrayCreate(nullptr, tags, count, &kCFTypeArrayCallBacks);
    mHeaderVals = CFArrayCreate(nullptr, values, count, &kCFTypeArrayCallBacks);
    mHeaderFileFields = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // Tag i maps to value i; for example, "PROD" maps to the second value.
    for (CFIndex i = 0; i < count; ++i)
        CFDictionarySetValue(mHeaderFileFields, tags[i], values[i]);
    mRegAppTitle = CFSTR("Karvesta Registration");
    mergeCmdLineFields(CFSTR("KARVESTAPARMS"), mHeaderFileFields);
}
