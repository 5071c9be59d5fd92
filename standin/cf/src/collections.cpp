// Arrays, dictionaries and sets.

#include "hash_index.h"
#include "string_object.h"

#include <standin/cf/collections.h>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace standin::cf;

namespace {

// Adapters that fit CFRetain and CFRelease to the callback signatures; the allocator argument is
// ignored.
const void* RetainCF(CFAllocatorRef, const void* value)
{
    return CFRetain(value);
}

void ReleaseCF(CFAllocatorRef, const void* value)
{
    CFRelease(value);
}

// Strings are copied with CFStringCreateCopy; every other object is only retained.
const void* CopyString(CFAllocatorRef, const void* value)
{
    if (CFGetTypeID(value) == kStringTypeID)
        return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
    return CFRetain(value);
}

// Address hash used when a collection has no hash callback.
CFHashCode PointerHash(const void* value)
{
    return CFHashCode(reinterpret_cast<std::uintptr_t>(value));
}

// How one collection treats its elements.
struct ElementRules {
    // A null callback means raw pointers: no retain or release, equality by address, an address
    // hash and a "%p" description.
    CFArrayRetainCallBack retain = nullptr;
    CFArrayReleaseCallBack release = nullptr;
    CFArrayCopyDescriptionCallBack describe = nullptr;
    CFArrayEqualCallBack equal = nullptr;
    CFHashCallBack hash = nullptr;

    // Returns the pointer to store, which a copying retain callback makes differ from the
    // argument.
    const void* Keep(const void* value) const { return retain ? retain(nullptr, value) : value; }
    void Drop(const void* value) const
    {
        if (release)
            release(nullptr, value);
    }
    // Identical pointers match without calling the equal callback.
    bool Same(const void* a, const void* b) const { return a == b || (equal && equal(a, b)); }
    CFHashCode HashOf(const void* value) const { return hash ? hash(value) : PointerHash(value); }
    // The describe callback's result is owned here and released after its characters are taken.
    std::u16string Describe(const void* value) const
    {
        if (describe) {
            CFStringRef text = describe(value);
            std::u16string result = Characters(text);
            if (text)
                CFRelease(text);
            return result;
        }
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%p", value);
        return std::u16string(buffer, buffer + std::strlen(buffer));
    }
};

// Each overload turns null callbacks into raw-pointer rules; array and dictionary-value callbacks
// carry no hash.
ElementRules RulesFrom(const CFArrayCallBacks* callbacks)
{
    if (!callbacks)
        return {};
    return {callbacks->retain, callbacks->release, callbacks->copyDescription, callbacks->equal, nullptr};
}

ElementRules RulesFrom(const CFDictionaryKeyCallBacks* callbacks)
{
    if (!callbacks)
        return {};
    return {callbacks->retain, callbacks->release, callbacks->copyDescription, callbacks->equal, callbacks->hash};
}

ElementRules RulesFrom(const CFDictionaryValueCallBacks* callbacks)
{
    if (!callbacks)
        return {};
    return {callbacks->retain, callbacks->release, callbacks->copyDescription, callbacks->equal, nullptr};
}

ElementRules RulesFrom(const CFSetCallBacks* callbacks)
{
    if (!callbacks)
        return {};
    return {callbacks->retain, callbacks->release, callbacks->copyDescription, callbacks->equal, callbacks->hash};
}

// Both fields must be non-negative and location + length must not exceed count: with count 3,
// {1,2} passes and {2,2} fails; an empty range at location 3 passes.
bool InRange(CFIndex count, CFRange range)
{
    return range.location >= 0 && range.length >= 0 && range.location + range.length <= count;
}

}

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, RetainCF, ReleaseCF, CFCopyDescription, CFEqual};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, RetainCF, ReleaseCF, CFCopyDescription, CFEqual,
    CFHash};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {0, CopyString, ReleaseCF, CFCopyDescription,
    CFEqual, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, RetainCF, ReleaseCF, CFCopyDescription,
    CFEqual};
const CFSetCallBacks kCFTypeSetCallBacks = {0, RetainCF, ReleaseCF, CFCopyDescription, CFEqual, CFHash};
const CFSetCallBacks kCFCopyStringSetCallBacks = {0, CopyString, ReleaseCF, CFCopyDescription, CFEqual, CFHash};

// ---- Arrays ----

struct OpaqueCFArray : Object {
    OpaqueCFArray(ElementRules r, bool m) : Object(kArrayTypeID), rules(r), mutable_(m) { }
    // Releases each element through the rules it was kept with.
    ~OpaqueCFArray() override
    {
        for (auto* v : values)
            rules.Drop(v);
    }
    // Compares element by element, in order, with this array's equality rule.
    bool Equals(const Object& other) const override
    {
        auto& o = static_cast<const OpaqueCFArray&>(other);
        if (values.size() != o.values.size())
            return false;
        for (size_t i = 0; i < values.size(); ++i)
            if (!rules.Same(values[i], o.values[i]))
                return false;
        return true;
    }
    // Only the element count is hashed, so arrays that compare equal always hash equal.
    CFHashCode Hash() const override { return values.size(); }
    std::u16string Describe() const override
    {
        std::u16string text = u"(\n";
        for (size_t i = 0; i < values.size(); ++i)
            text += u"    " + rules.Describe(values[i]) + (i + 1 < values.size() ? u",\n" : u"\n");
        return text + u")";
    }

    ElementRules rules;
    bool mutable_;
    std::vector<const void*> values;
};

namespace {

const OpaqueCFArray* AsArray(CFArrayRef array) { return Cast<OpaqueCFArray>(array, kArrayTypeID); }

// Null for immutable arrays, so every mutator below quietly does nothing on them.
OpaqueCFArray* EditableArray(CFMutableArrayRef array)
{
    auto* a = CastMutable<OpaqueCFArray>(array, kArrayTypeID);
    return a && a->mutable_ ? a : nullptr;
}

}

CFTypeID CFArrayGetTypeID() { return kArrayTypeID; }

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex count, const CFArrayCallBacks* callBacks)
{
    auto* array = new OpaqueCFArray(RulesFrom(callBacks), false);
    // A null values pointer or a count of zero or less gives an empty array.
    for (CFIndex i = 0; values && i < count; ++i)
        array->values.push_back(array->rules.Keep(values[i]));
    return array;
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef array)
{
    auto* source = AsArray(array);
    if (!source)
        return nullptr;
    auto* copy = new OpaqueCFArray(source->rules, false);
    for (auto* v : source->values)
        copy->values.push_back(copy->rules.Keep(v));
    return copy;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks)
{
    return new OpaqueCFArray(RulesFrom(callBacks), true);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef array)
{
    auto* source = AsArray(array);
    // A null source gives an empty mutable array with CF-type callbacks.
    auto* copy = new OpaqueCFArray(source ? source->rules : RulesFrom(&kCFTypeArrayCallBacks), true);
    if (source)
        for (auto* v : source->values)
            copy->values.push_back(copy->rules.Keep(v));
    return copy;
}

CFIndex CFArrayGetCount(CFArrayRef array)
{
    auto* a = AsArray(array);
    return a ? CFIndex(a->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
    auto* a = AsArray(array);
    // Out-of-range indices give null, which cannot be told apart from a stored null.
    if (!a || index < 0 || size_t(index) >= a->values.size())
        return nullptr;
    return a->values[size_t(index)];
}

void CFArrayGetValues(CFArrayRef array, CFRange range, const void** values)
{
    auto* a = AsArray(array);
    if (!a || !values || !InRange(CFIndex(a->values.size()), range))
        return;
    std::copy_n(a->values.begin() + range.location, range.length, values);
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef array, CFRange range, const void* value)
{
    auto* a = AsArray(array);
    if (!a || !InRange(CFIndex(a->values.size()), range))
        return kCFNotFound;
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        if (a->rules.Same(a->values[size_t(i)], value))
            return i;
    return kCFNotFound;
}

Boolean CFArrayContainsValue(CFArrayRef array, CFRange range, const void* value)
{
    return CFArrayGetFirstIndexOfValue(array, range, value) != kCFNotFound;
}

CFIndex CFArrayGetCountOfValue(CFArrayRef array, CFRange range, const void* value)
{
    auto* a = AsArray(array);
    if (!a || !InRange(CFIndex(a->values.size()), range))
        return 0;
    CFIndex count = 0;
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        count += a->rules.Same(a->values[size_t(i)], value);
    return count;
}

void CFArrayApplyFunction(CFArrayRef array, CFRange range, CFArrayApplierFunction applier, void* context)
{
    auto* a = AsArray(array);
    if (!a || !applier || !InRange(CFIndex(a->values.size()), range))
        return;
    // The range is copied first so the applier may edit the array without invalidating this loop.
    std::vector<const void*> snapshot(a->values.begin() + range.location,
        a->values.begin() + range.location + range.length);
    for (auto* v : snapshot)
        applier(v, context);
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value)
{
    if (auto* a = EditableArray(array))
        a->values.push_back(a->rules.Keep(value));
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value)
{
    auto* a = EditableArray(array);
    // index == size appends.
    if (a && index >= 0 && size_t(index) <= a->values.size())
        a->values.insert(a->values.begin() + index, a->rules.Keep(value));
}

void CFArraySetValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value)
{
    auto* a = EditableArray(array);
    if (!a || index < 0 || size_t(index) > a->values.size())
        return;
    // The new value is kept before the old one is dropped, so setting a slot to the value it
    // already holds does not release it to zero first; index == size appends.
    const void* kept = a->rules.Keep(value);
    if (size_t(index) == a->values.size()) {
        a->values.push_back(kept);
        return;
    }
    const void* old = a->values[size_t(index)];
    a->values[size_t(index)] = kept;
    a->rules.Drop(old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex index)
{
    auto* a = EditableArray(array);
    if (!a || index < 0 || size_t(index) >= a->values.size())
        return;
    const void* old = a->values[size_t(index)];
    a->values.erase(a->values.begin() + index);
    a->rules.Drop(old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef array)
{
    auto* a = EditableArray(array);
    if (!a)
        return;
    // Elements are released only after the array is empty, so release callbacks never see
    // half-removed contents.
    auto old = std::move(a->values);
    a->values.clear();
    for (auto* v : old)
        a->rules.Drop(v);
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef array, CFIndex x, CFIndex y)
{
    auto* a = EditableArray(array);
    CFIndex n = a ? CFIndex(a->values.size()) : 0;
    if (a && x >= 0 && y >= 0 && x < n && y < n)
        std::swap(a->values[size_t(x)], a->values[size_t(y)]);
}

void CFArrayAppendArray(CFMutableArrayRef array, CFArrayRef other, CFRange range)
{
    auto* a = EditableArray(array);
    auto* o = AsArray(other);
    if (!a || !o || !InRange(CFIndex(o->values.size()), range))
        return;
    // The range is copied first, so appending an array to itself does not read through invalidated
    // iterators.
    std::vector<const void*> items(o->values.begin() + range.location, o->values.begin() + range.location + range.length);
    for (auto* v : items)
        a->values.push_back(a->rules.Keep(v));
}

void CFArraySortValues(CFMutableArrayRef array, CFRange range, CFComparatorFunction comparator, void* context)
{
    auto* a = EditableArray(array);
    if (!a || !comparator || !InRange(CFIndex(a->values.size()), range))
        return;
    // Only kCFCompareLessThan counts as less; stable_sort keeps the order of elements that compare
    // equal.
    std::stable_sort(a->values.begin() + range.location, a->values.begin() + range.location + range.length,
        [&](const void* x, const void* y) { return comparator(x, y, context) == kCFCompareLessThan; });
}

// ---- Dictionaries ----

struct OpaqueCFDictionary : Object {
    // The key's hash is cached so lookups and reindexing need not call the hash callback again.
    struct Entry {
        CFHashCode hash;
        const void* key;
        const void* value;
    };
    OpaqueCFDictionary(ElementRules k, ElementRules v, bool m)
        : Object(kDictionaryTypeID), keys(k), values(v), mutable_(m) { }
    ~OpaqueCFDictionary() override
    {
        for (auto& e : entries) {
            keys.Drop(e.key);
            values.Drop(e.value);
        }
    }
    // HashIndex narrows the candidates by hash; each is then checked by cached hash and the key
    // equality rule.
    const Entry* Find(const void* key) const
    {
        CFHashCode hash = keys.HashOf(key);
        std::size_t at = index.Find(hash, [&](std::size_t i) {
            return entries[i].hash == hash && keys.Same(entries[i].key, key);
        });
        return at == HashIndex::kNone ? nullptr : &entries[at];
    }
    Entry* Find(const void* key) { return const_cast<Entry*>(std::as_const(*this).Find(key)); }
    // Order does not matter: each key must be found in the other dictionary with a value equal
    // under this dictionary's value rule.
    bool Equals(const Object& other) const override
    {
        auto& o = static_cast<const OpaqueCFDictionary&>(other);
        if (entries.size() != o.entries.size())
            return false;
        for (auto& e : entries) {
            auto* match = o.Find(e.key);
            if (!match || !values.Same(e.value, match->value))
                return false;
        }
        return true;
    }
    CFHashCode Hash() const override { return entries.size(); }
    std::u16string Describe() const override
    {
        std::u16string text = u"{\n";
        for (auto& e : entries)
            text += u"    " + keys.Describe(e.key) + u" = " + values.Describe(e.value) + u";\n";
        return text + u"}";
    }
    // CFDictionarySetValue passes add and replace, AddValue only add (an existing value stays),
    // ReplaceValue only replace (a missing key is ignored). On replace the stored key object is
    // kept.
    void Put(const void* key, const void* value, bool add, bool replace)
    {
        if (auto* e = Find(key)) {
            if (!replace)
                return;
            const void* old = e->value;
            // Keep before Drop, as in CFArraySetValueAtIndex.
            e->value = values.Keep(value);
            values.Drop(old);
            return;
        }
        if (!add)
            return;
        Append({keys.HashOf(key), keys.Keep(key), values.Keep(value)});
    }
    void Append(const Entry& entry)
    {
        entries.push_back(entry);
        // Gives the index a way to read a stored hash by position.
        index.Add(entry.hash, entries.size() - 1, [this](std::size_t i) { return entries[i].hash; });
    }
    // Needed after an erase, which shifts the positions of later entries.
    void Reindex()
    {
        index.Rebuild(entries.size(), [this](std::size_t i) { return entries[i].hash; });
    }

    ElementRules keys;
    ElementRules values;
    bool mutable_;
    std::vector<Entry> entries;
    HashIndex index;
};

namespace {

const OpaqueCFDictionary* AsDictionary(CFDictionaryRef d) { return Cast<OpaqueCFDictionary>(d, kDictionaryTypeID); }

OpaqueCFDictionary* EditableDictionary(CFMutableDictionaryRef dictionary)
{
    auto* d = CastMutable<OpaqueCFDictionary>(dictionary, kDictionaryTypeID);
    return d && d->mutable_ ? d : nullptr;
}

// Each element is kept through the copy's rules; the index is copied as is because positions and
// hashes are identical.
OpaqueCFDictionary* CopyDictionary(const OpaqueCFDictionary* source, bool is_mutable)
{
    auto* copy = new OpaqueCFDictionary(source->keys, source->values, is_mutable);
    copy->entries.reserve(source->entries.size());
    for (auto& e : source->entries)
        copy->entries.push_back({e.hash, copy->keys.Keep(e.key), copy->values.Keep(e.value)});
    copy->index = source->index;
    return copy;
}

}

CFTypeID CFDictionaryGetTypeID() { return kDictionaryTypeID; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex count,
    const CFDictionaryKeyCallBacks* keyCallBacks, const CFDictionaryValueCallBacks* valueCallBacks)
{
    auto* d = new OpaqueCFDictionary(RulesFrom(keyCallBacks), RulesFrom(valueCallBacks), false);
    // Duplicate keys in the input leave the later value.
    for (CFIndex i = 0; keys && values && i < count; ++i)
        d->Put(keys[i], values[i], true, true);
    return d;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef dictionary)
{
    auto* source = AsDictionary(dictionary);
    return source ? CopyDictionary(source, false) : nullptr;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
    const CFDictionaryValueCallBacks* valueCallBacks)
{
    return new OpaqueCFDictionary(RulesFrom(keyCallBacks), RulesFrom(valueCallBacks), true);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex, CFDictionaryRef dictionary)
{
    auto* source = AsDictionary(dictionary);
    if (!source)
        return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    return CopyDictionary(source, true);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
    auto* d = AsDictionary(dictionary);
    return d ? CFIndex(d->entries.size()) : 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key)
{
    auto* d = AsDictionary(dictionary);
    auto* e = d ? d->Find(key) : nullptr;
    return e ? e->value : nullptr;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key, const void** value)
{
    auto* d = AsDictionary(dictionary);
    auto* e = d ? d->Find(key) : nullptr;
    if (e && value)
        *value = e->value;
    return e != nullptr;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key)
{
    return CFDictionaryGetValueIfPresent(dictionary, key, nullptr);
}

Boolean CFDictionaryContainsValue(CFDictionaryRef dictionary, const void* value)
{
    auto* d = AsDictionary(dictionary);
    if (!d)
        return false;
    // A linear scan over all entries.
    return std::any_of(d->entries.begin(), d->entries.end(), [&](auto& e) { return d->values.Same(e.value, value); });
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values)
{
    auto* d = AsDictionary(dictionary);
    if (!d)
        return;
    // Buffers must hold the entry count; entries come in insertion order, which erasing preserves.
    for (size_t i = 0; i < d->entries.size(); ++i) {
        if (keys)
            keys[i] = d->entries[i].key;
        if (values)
            values[i] = d->entries[i].value;
    }
}

void CFDictionaryApplyFunction(CFDictionaryRef dictionary, CFDictionaryApplierFunction applier, void* context)
{
    auto* d = AsDictionary(dictionary);
    if (!d || !applier)
        return;
    // Iterates a copy, so the applier may edit the dictionary without invalidating the loop.
    auto snapshot = d->entries;
    for (auto& e : snapshot)
        applier(e.key, e.value, context);
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value)
{
    if (auto* d = EditableDictionary(dictionary))
        d->Put(key, value, true, true);
}

void CFDictionaryAddValue(CFMutableDictionaryRef dictionary, const void* key, const void* value)
{
    if (auto* d = EditableDictionary(dictionary))
        d->Put(key, value, true, false);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef dictionary, const void* key, const void* value)
{
    if (auto* d = EditableDictionary(dictionary))
        d->Put(key, value, false, true);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key)
{
    auto* d = EditableDictionary(dictionary);
    if (!d)
        return;
    auto* e = d->Find(key);
    if (!e)
        return;
    // The entry is copied before erase, since e points into the vector; keys and values are
    // released only after the dictionary is reindexed.
    auto removed = *e;
    d->entries.erase(d->entries.begin() + (e - d->entries.data()));
    d->Reindex();
    d->keys.Drop(removed.key);
    d->values.Drop(removed.value);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef dictionary)
{
    auto* d = EditableDictionary(dictionary);
    if (!d)
        return;
    // As in CFArrayRemoveAllValues, elements are released after the dictionary is empty.
    auto old = std::move(d->entries);
    d->entries.clear();
    d->index.Clear();
    for (auto& e : old) {
        d->keys.Drop(e.key);
        d->values.Drop(e.value);
    }
}

// ---- Sets ----

struct OpaqueCFSet : Object {
    OpaqueCFSet(ElementRules r, bool m) : Object(kSetTypeID), rules(r), mutable_(m) { }
    ~OpaqueCFSet() override
    {
        for (auto& v : values)
            rules.Drop(v.second);
    }
    // Same lookup scheme as OpaqueCFDictionary::Find, with the cached hash in first.
    const std::pair<CFHashCode, const void*>* Find(const void* value) const
    {
        CFHashCode hash = rules.HashOf(value);
        std::size_t at = index.Find(hash, [&](std::size_t i) {
            return values[i].first == hash && rules.Same(values[i].second, value);
        });
        return at == HashIndex::kNone ? nullptr : &values[at];
    }
    void Append(CFHashCode hash, const void* value)
    {
        values.emplace_back(hash, value);
        index.Add(hash, values.size() - 1, [this](std::size_t i) { return values[i].first; });
    }
    void Reindex()
    {
        index.Rebuild(values.size(), [this](std::size_t i) { return values[i].first; });
    }
    bool Equals(const Object& other) const override
    {
        auto& o = static_cast<const OpaqueCFSet&>(other);
        if (values.size() != o.values.size())
            return false;
        // Membership is checked with the other set's rules.
        return std::all_of(values.begin(), values.end(), [&](auto& v) { return o.Find(v.second) != nullptr; });
    }
    CFHashCode Hash() const override { return values.size(); }
    std::u16string Describe() const override
    {
        std::u16string text = u"{(\n";
        for (auto& v : values)
            text += u"    " + rules.Describe(v.second) + u"\n";
        return text + u")}";
    }

    ElementRules rules;
    bool mutable_;
    std::vector<std::pair<CFHashCode, const void*>> values;
    HashIndex index;
};

namespace {

const OpaqueCFSet* AsSet(CFSetRef set) { return Cast<OpaqueCFSet>(set, kSetTypeID); }

OpaqueCFSet* EditableSet(CFMutableSetRef set)
{
    auto* s = CastMutable<OpaqueCFSet>(set, kSetTypeID);
    return s && s->mutable_ ? s : nullptr;
}

// replace true (CFSetSetValue) swaps the stored object for the new one; false keeps the existing
// object. The cached hash is reused, as the new value compares equal to the old.
void PutInSet(OpaqueCFSet* s, const void* value, bool replace)
{
    if (auto* found = s->Find(value)) {
        if (!replace)
            return;
        // The const_cast is sound because s points to a non-const set.
        auto& slot = const_cast<std::pair<CFHashCode, const void*>&>(*found);
        const void* old = slot.second;
        slot.second = s->rules.Keep(value);
        s->rules.Drop(old);
        return;
    }
    s->Append(s->rules.HashOf(value), s->rules.Keep(value));
}

OpaqueCFSet* CopySet(const OpaqueCFSet* source, bool is_mutable)
{
    auto* copy = new OpaqueCFSet(source->rules, is_mutable);
    copy->values.reserve(source->values.size());
    for (auto& v : source->values)
        copy->values.emplace_back(v.first, copy->rules.Keep(v.second));
    copy->index = source->index;
    return copy;
}

}

CFTypeID CFSetGetTypeID() { return kSetTypeID; }

CFSetRef CFSetCreate(CFAllocatorRef, const void** values, CFIndex count, const CFSetCallBacks* callBacks)
{
    auto* s = new OpaqueCFSet(RulesFrom(callBacks), false);
    // For duplicates in the input the first occurrence is kept.
    for (CFIndex i = 0; values && i < count; ++i)
        PutInSet(s, values[i], false);
    return s;
}

CFSetRef CFSetCreateCopy(CFAllocatorRef, CFSetRef set)
{
    auto* source = AsSet(set);
    return source ? CopySet(source, false) : nullptr;
}

CFMutableSetRef CFSetCreateMutable(CFAllocatorRef, CFIndex, const CFSetCallBacks* callBacks)
{
    return new OpaqueCFSet(RulesFrom(callBacks), true);
}

CFMutableSetRef CFSetCreateMutableCopy(CFAllocatorRef, CFIndex, CFSetRef set)
{
    auto* source = AsSet(set);
    // A null source gives an empty mutable set with CF-type callbacks.
    return source ? CopySet(source, true) : CFSetCreateMutable(nullptr, 0, &kCFTypeSetCallBacks);
}

CFIndex CFSetGetCount(CFSetRef set)
{
    auto* s = AsSet(set);
    return s ? CFIndex(s->values.size()) : 0;
}

Boolean CFSetContainsValue(CFSetRef set, const void* value)
{
    auto* s = AsSet(set);
    return s && s->Find(value);
}

const void* CFSetGetValue(CFSetRef set, const void* value)
{
    auto* s = AsSet(set);
    auto* found = s ? s->Find(value) : nullptr;
    return found ? found->second : nullptr;
}

Boolean CFSetGetValueIfPresent(CFSetRef set, const void* candidate, const void** value)
{
    auto* s = AsSet(set);
    auto* found = s ? s->Find(candidate) : nullptr;
    if (found && value)
        *value = found->second;
    return found != nullptr;
}

void CFSetGetValues(CFSetRef set, const void** values)
{
    auto* s = AsSet(set);
    if (!s || !values)
        return;
    // The buffer must hold the count; values come in insertion order.
    for (size_t i = 0; i < s->values.size(); ++i)
        values[i] = s->values[i].second;
}

void CFSetApplyFunction(CFSetRef set, CFSetApplierFunction applier, void* context)
{
    auto* s = AsSet(set);
    if (!s || !applier)
        return;
    // Iterates a copy, so the applier may edit the set.
    auto snapshot = s->values;
    for (auto& v : snapshot)
        applier(v.second, context);
}

void CFSetAddValue(CFMutableSetRef set, const void* value)
{
    if (auto* s = EditableSet(set))
        PutInSet(s, value, false);
}

void CFSetSetValue(CFMutableSetRef set, const void* value)
{
    if (auto* s = EditableSet(set))
        PutInSet(s, value, true);
}

void CFSetRemoveValue(CFMutableSetRef set, const void* value)
{
    auto* s = EditableSet(set);
    if (!s)
        return;
    auto* found = s->Find(value);
    if (!found)
        return;
    const void* old = found->second;
    // Erase shifts later positions, so the index is rebuilt before the old value is released.
    s->values.erase(s->values.begin() + (found - s->values.data()));
    s->Reindex();
    s->rules.Drop(old);
}

void CFSetRemoveAllValues(CFMutableSetRef set)
{
    auto* s = EditableSet(set);
    if (!s)
        return;
    // Values are released only after the set is empty.
    auto old = std::move(s->values);
    s->values.clear();
    s->index.Clear();
    for (auto& v : old)
        s->rules.Drop(v.second);
}
