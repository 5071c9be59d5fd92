/*
 * Reads named pick lists out of a bundle text and keeps them in the process-wide sStringLists map,
 * keyed by name. A ">LIST name" line opens a list, and each following "display^value" line adds
 * the display text to the list and records both directions in a map. A blank line closes the list,
 * registering its map with VoFieldMap and a value transformer named "VoMapField" plus the list
 * name. Lists enter sStringLists from initWithName, which only works when a shared_ptr owns the
 * list, as listWithName arranges.
 */
#include "VoStringList.h"

#include "VoFieldMap.h"

#include <vector>

// Created on first use and never deleted.
VoStringLists* sStringLists = nullptr;

namespace {

using standin::cf::Characters;
using standin::cf::CreateString;

bool IsBlank(const std::u16string& line)
{
    // Only spaces and tabs count as blank, so a line holding just "\r" is not blank.
    return line.find_first_not_of(u" \t") == std::u16string::npos;
}

std::u16string Trimmed(const std::u16string& text)
{
    const auto first = text.find_first_not_of(u" \t");
    if (first == std::u16string::npos)
        return {};
    // "  a b \t" gives "a b".
    return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

// There is always at least one piece: "a^^b" gives ["a", "", "b"] and "" gives [""].
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator)
{
    std::vector<std::u16string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::u16string::npos ? std::u16string::npos : at - start));
        if (at == std::u16string::npos)
            return pieces;
        start = at + 1;
    }
}

CFMutableDictionaryRef NewMap()
{
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

// The list being read: its name and map, until a blank line stores the map or another ">" line
// drops it.
struct OpenList {
    std::u16string name;
    CFMutableDictionaryRef map = nullptr;
    std::shared_ptr<VoStringList> list;

    // Keeping the map hands it to VoFieldMap under the list's name and registers a transformer,
    // for example "VoMapFieldColors" for the name "Colors". In every case this drops the reference
    // to the map and the pointer to the list; the list itself lives on in sStringLists.
    void Close(bool keepMap)
    {
        if (keepMap) {
            CFStringRef listName = CreateString(name);
            VoFieldMap::setMaps(map, listName);
            CFStringRef transformerName = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("VoMapField%@"), listName);
            auto transformer = std::make_shared<VoFieldMap>();
            transformer->initWithName(listName);
            NSValueTransformer::setValueTransformer(std::move(transformer), transformerName);
            CFRelease(transformerName);
            CFRelease(listName);
        }
        if (map)
            CFRelease(map);
        map = nullptr;
        list.reset();
    }
};

}

void VoStringList::initialize()
{
    if (!sStringLists)
        sStringLists = new VoStringLists; // lives as long as the process
}

std::shared_ptr<VoStringList> VoStringList::listWithName(CFStringRef name)
{
    auto list = std::make_shared<VoStringList>();
    list->initWithName(name);
    return list;
}

VoStringList* VoStringList::getStringList(CFStringRef name)
{
    initialize();
    if (!name)
        return nullptr;
    auto it = sStringLists->find(Characters(name));
    return it == sStringLists->end() ? nullptr : it->second.get();
}

void VoStringList::readStringListsFromBundle()
{
    NSBundle* bundle = NSBundle::mainBundle();
    // A missing "pages.txt", or text that cannot be read, leaves every list empty and only logs a
    // message.
    CFStringRef path = bundle ? bundle->pathForResource(CFSTR("pages"), CFSTR("txt")) : nullptr;
    CFStringRef text = path ? NSString::initWithContentsOfFile(path) : nullptr;
    if (!text) {
        NSLog(CFSTR("VoStringList: no pick lists: the resource \"pages.txt\" is missing or is no UTF-16 text"));
        return;
    }
    VoStringListsFromString(text);
    CFRelease(text);
}

void VoStringList::VoStringListsFromString(CFStringRef text)
{
    initialize();
    VoFieldMap::initialize();
    OpenList open;
    for (const std::u16string& line : Split(Characters(text), u'\n')) {
        // The name is whatever follows ">LIST", trimmed: ">LIST Colors " gives "Colors". A list
        // still open is closed without its map.
        if (line.rfind(u">LIST", 0) == 0) {
            open.Close(false);
            open.name = Trimmed(line.substr(5));
            CFStringRef name = CreateString(open.name);
            open.list = listWithName(name);
            CFRelease(name);
            open.map = NewMap();
        } else if (IsBlank(line)) {
            if (open.list)
                open.Close(true);
        } else if (line[0] == u'>') {
            open.Close(false);
        } else if (open.list) {
            const auto pieces = Split(line, u'^');
            const std::u16string& display = pieces[0];
            // "Red^R" shows Red and stores R; a plain "Red" stores Red; "None^_nil" stores an
            // empty value. Both directions share one map, so a value equal to another entry's
            // display text overwrites that key.
            std::u16string value = pieces.size() > 1 ? pieces[1] : display;
            if (value == u"_nil")
                value.clear();
            CFStringRef displayText = CreateString(display);
            CFStringRef valueText = CreateString(value);
            open.list->appendString(displayText);
            CFDictionarySetValue(open.map, displayText, valueText);
            CFDictionarySetValue(open.map, valueText, displayText);
            CFRelease(displayText);
            CFRelease(valueText);
        }
    }
    // A list still open keeps its texts but gets no map and no transformer.
    open.Close(false);
}

const VoStringLists& VoStringList::allLists()
{
    initialize();
    return *sStringLists;
}

CFTypeRef VoStringList::classValueForKey(CFStringRef) { return nullptr; }

VoStringList::~VoStringList()
{
    // Only an entry that is this list goes: a later list of the same name stays.
    if (sStringLists && mName) {
        auto it = sStringLists->find(Characters(mName));
        if (it != sStringLists->end() && it->second.get() == this)
            sStringLists->erase(it);
    }
    if (mStrings)
        CFRelease(mStrings);
    if (mName)
        CFRelease(mName);
}

// Names the list "Empty" and registers it under that name.
VoStringList* VoStringList::init() { return initWithName(CFSTR("Empty")); }

VoStringList* VoStringList::initWithName(CFStringRef name)
{
    if (!mStrings)
        mStrings = CFArrayCreateMutable(nullptr, 10, &kCFTypeArrayCallBacks);
    if (mName)
        CFRelease(mName);
    mName = CFStringCreateCopy(nullptr, name ? name : CFSTR(""));
    addStringList();
    return this;
}

void VoStringList::addStringList()
{
    initialize();
    // weak_from_this is empty unless a shared_ptr owns the list, so a list created any other way
    // never enters the map. A list with the same name replaces the earlier entry, which is
    // destroyed if the map was its last owner.
    auto self = std::static_pointer_cast<VoStringList>(weak_from_this().lock());
    if (self && mName)
        (*sStringLists)[Characters(mName)] = std::move(self);
}

// The name is set only through initWithName; this setter changes nothing.
void VoStringList::setName(CFStringRef) {}

CFTypeRef VoStringList::valueForKey(CFStringRef key)
{
    // Only the "strings" key answers, with the display texts; any other key gives null.
    return key && CFEqual(key, CFSTR("strings")) ? mStrings : nullptr;
}

CFStringRef VoStringList::description() const
{
    CFStringRef joined = CFStringCreateByCombiningStrings(nullptr, mStrings, CFSTR(","));
    CFStringRef text = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("VoStringList: List Name %@ contains %ld elements\n%@"),
        mName, long(CFArrayGetCount(mStrings)), joined);
    CFRelease(joined);
    return static_cast<CFStringRef>(NSAutorelease(text));
}

void VoStringList::appendString(CFStringRef text) { CFArrayAppendValue(mStrings, text); }
