#pragma once
// The form's pick lists: named lists of display texts, read once from the application's "pages"
// text resource, each with a two-way map between display text and stored value that a value
// transformer ("VoMapField<name>") applies.

#include <standin/cocoa.h>

#include <map>
#include <memory>
#include <string>

class VoStringList;

// All lists by name; a later list of a name replaces the earlier one.
using VoStringLists = std::map<std::u16string, std::shared_ptr<VoStringList>>;
extern VoStringLists* sStringLists;

class VoStringList : public NSObject {
public:
    static void initialize();
    // A new list of that name, registered.
    static std::shared_ptr<VoStringList> listWithName(CFStringRef name);
    // Null when there is none.
    static VoStringList* getStringList(CFStringRef name);
    // Reads the main bundle's "pages.txt" (UTF-16 with its byte-order mark); nothing when it is
    // missing or does not decode.
    static void readStringListsFromBundle();
    static void VoStringListsFromString(CFStringRef text);
    static const VoStringLists& allLists();
    // The class answers no key.
    static CFTypeRef classValueForKey(CFStringRef key);

    ~VoStringList() override;
    VoStringList* init() override;
    VoStringList* initWithName(CFStringRef name);
    void addStringList();
    void setName(CFStringRef name);
    // The display texts in file order; not retained for the caller.
    CFArrayRef strings() const { return mStrings; }
    // The display texts for "strings", null for any other key.
    CFTypeRef valueForKey(CFStringRef key) override;
    // Autoreleased.
    CFStringRef description() const;
    void appendString(CFStringRef text);

private:
    CFStringRef mName = nullptr;
    CFMutableArrayRef mStrings = nullptr;
};
