/*
 * Keeps one shared table of pick-list maps keyed by list name. Each transformer holds only its
 * list's name and looks its map up on every call, so a map set later takes effect at once.
 */
#include "VoFieldMap.h"

CFMutableDictionaryRef sSharedMapValues = nullptr;

void VoFieldMap::initialize()
{
    // Created on first use; the type callbacks make the table retain its names and maps.
    if (!sSharedMapValues)
        sSharedMapValues = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
            &kCFTypeDictionaryValueCallBacks);
}

CFMutableDictionaryRef VoFieldMap::mapsForField(CFStringRef name)
{
    initialize();
    if (!name)
        return nullptr;
    return static_cast<CFMutableDictionaryRef>(const_cast<void*>(CFDictionaryGetValue(sSharedMapValues, name)));
}

void VoFieldMap::setMaps(CFMutableDictionaryRef maps, CFStringRef name)
{
    initialize();
    if (maps && name)
        CFDictionarySetValue(sSharedMapValues, name, maps);
}

VoFieldMap::~VoFieldMap()
{
    if (mName)
        CFRelease(mName);
}

VoFieldMap* VoFieldMap::init() { return initWithName(CFSTR("????")); }

VoFieldMap* VoFieldMap::initWithName(CFStringRef name)
{
    // The name is copied before the old one is released, so passing the current name back in never
    // reads a freed string.
    CFStringRef copy = name ? CFStringCreateCopy(nullptr, name) : nullptr;
    if (mName)
        CFRelease(mName);
    mName = copy;
    return this;
}

CFTypeRef VoFieldMap::transformedValue(CFTypeRef value)
{
    CFMutableDictionaryRef map = mapsForField(mName);
    if (!map)
        return value;
    // A map that lacks the value gives null, not the value itself.
    return CFDictionaryGetValue(map, value ? value : CFSTR(""));
}

CFTypeRef VoFieldMap::reverseTransformedValue(CFTypeRef value) { return transformedValue(value); }
