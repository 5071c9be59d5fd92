#pragma once
// The value transformer of a pick list: display text to stored value and back, through the list's
// two-way map.

#include <standin/cocoa.h>

// List name to its map (a mutable dictionary of strings).
extern CFMutableDictionaryRef sSharedMapValues;

class VoFieldMap : public NSValueTransformer {
public:
    static void initialize();
    // Not retained for the caller; null when the list has no stored map.
    static CFMutableDictionaryRef mapsForField(CFStringRef name);
    static void setMaps(CFMutableDictionaryRef maps, CFStringRef name);
    static CFTypeID transformedValueClass() { return CFStringGetTypeID(); }
    static BOOL allowsReverseTransformation() { return YES; }

    ~VoFieldMap() override;
    VoFieldMap* init() override;
    VoFieldMap* initWithName(CFStringRef name);
    // The map's entry for the value (null taken as ""), null when it has none; the value itself
    // when the list has no map. One look-up serves both directions.
    CFTypeRef transformedValue(CFTypeRef value) override;
    CFTypeRef reverseTransformedValue(CFTypeRef value) override;

private:
    CFStringRef mName = nullptr;
};
