/*
 * Implements the action descriptor and reference suites over in-memory objects: a descriptor is an
 * ordered list of key-value pairs, and a reference is a list of parts. Descriptors and references
 * handed to a plug-in are heap objects that the plug-in owns and frees through the matching
 * suite's Free. An object stored inside a descriptor is copied in when put and copied out again
 * when read. Flatten turns a descriptor into the text that the action log and tests compare,
 * recursing into nested objects and references and printing four-character codes.
 */
#include "descriptor.h"

#include "standin/suitehost/host.h"

#include <cstdio>

namespace standin::suitehost::detail {

namespace {

// A linear search that returns the first match; Put keeps each key unique, so there is at most
// one.
Value* FindMutable(OpaquePIActionDescriptor& descriptor, DescriptorKeyID key)
{
    for (auto& [itemKey, value] : descriptor.items)
        if (itemKey == key)
            return &value;
    return nullptr;
}

// A later put under the same key replaces the earlier value, as a dictionary would.
SPErr Put(PIActionDescriptor descriptor, DescriptorKeyID key, Value value)
{
    // A replaced key keeps its place in the list, so the indices GetKey answers do not shift.
    if (!descriptor)
        return kSPBadParameterError;
    if (Value* existing = FindMutable(*descriptor, key))
        *existing = std::move(value);
    else
        descriptor->items.emplace_back(key, std::move(value));
    return kSPNoError;
}

// Null both when the key is absent and when it holds another type, so every getter answers
// kSPBadParameterError alike for a missing key and for a type mismatch.
const Value* Typed(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorTypeID type)
{
    if (!descriptor)
        return nullptr;
    const Value* value = Find(*descriptor, key);
    return value && value->type == type ? value : nullptr;
}

SPErr Make(PIActionDescriptor* descriptor)
{
    if (!descriptor)
        return kSPBadParameterError;
    *descriptor = NewDescriptor();
    return kSPNoError;
}

SPErr Free(PIActionDescriptor descriptor)
{
    // Taking ownership deletes the descriptor on return; a null descriptor is accepted, since
    // deleting null does nothing.
    std::unique_ptr<OpaquePIActionDescriptor> owned(descriptor);
    return kSPNoError;
}

SPErr GetCount(PIActionDescriptor descriptor, std::uint32_t* count)
{
    if (!descriptor || !count)
        return kSPBadParameterError;
    *count = std::uint32_t(descriptor->items.size());
    return kSPNoError;
}

SPErr GetKey(PIActionDescriptor descriptor, std::uint32_t index, DescriptorKeyID* key)
{
    // The index is zero-based and follows insertion order; an index equal to the count is refused.
    if (!descriptor || !key || index >= descriptor->items.size())
        return kSPBadParameterError;
    *key = descriptor->items[index].first;
    return kSPNoError;
}

SPErr GetType(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorTypeID* type)
{
    // A null descriptor, an absent key and a null output all answer kSPBadParameterError.
    const Value* value = descriptor ? Find(*descriptor, key) : nullptr;
    if (!value || !type)
        return kSPBadParameterError;
    *type = value->type;
    return kSPNoError;
}

SPErr PutInteger(PIActionDescriptor descriptor, DescriptorKeyID key, std::int32_t integer)
{
    Value value;
    value.type = typeActionInteger;
    value.integer = integer;
    return Put(descriptor, key, std::move(value));
}

SPErr PutUnitFloat(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorUnitID unit, double number)
{
    Value value;
    value.type = typeActionUnitFloat;
    value.unit = unit;
    value.number = number;
    return Put(descriptor, key, std::move(value));
}

SPErr PutObject(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID objectClass,
    PIActionDescriptor object)
{
    if (!object)
        return kSPBadParameterError;
    Value value;
    value.type = typeActionObject;
    value.objectClass = objectClass;
    // Deep-copied into an immutable shared object, so the caller may change or free its own
    // descriptor afterwards; copies of the outer descriptor share this inner object.
    value.object = std::make_shared<const OpaquePIActionDescriptor>(*object);
    return Put(descriptor, key, std::move(value));
}

SPErr PutReference(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionReference reference)
{
    if (!reference)
        return kSPBadParameterError;
    Value value;
    value.type = typeActionReference;
    // Only the parts are copied, so the caller keeps and frees its own reference.
    value.reference = reference->parts;
    return Put(descriptor, key, std::move(value));
}

SPErr GetInteger(PIActionDescriptor descriptor, DescriptorKeyID key, std::int32_t* integer)
{
    const Value* value = Typed(descriptor, key, typeActionInteger);
    if (!value || !integer)
        return kSPBadParameterError;
    *integer = value->integer;
    return kSPNoError;
}

SPErr GetUnitFloat(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorUnitID* unit, double* number)
{
    const Value* value = Typed(descriptor, key, typeActionUnitFloat);
    // The unit output may be null; the number output may not.
    if (!value || !number)
        return kSPBadParameterError;
    if (unit)
        *unit = value->unit;
    *number = value->number;
    return kSPNoError;
}

SPErr GetObject(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID* objectClass,
    PIActionDescriptor* object)
{
    const Value* value = Typed(descriptor, key, typeActionObject);
    if (!value || !object)
        return kSPBadParameterError;
    if (objectClass)
        *objectClass = value->objectClass;
    *object = std::make_unique<OpaquePIActionDescriptor>(*value->object).release(); // freed by Free
    return kSPNoError;
}

SPErr GetReference(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionReference* reference)
{
    const Value* value = Typed(descriptor, key, typeActionReference);
    if (!value || !reference)
        return kSPBadParameterError;
    auto copy = std::make_unique<OpaquePIActionReference>();
    // The caller gets its own copy of the parts, independent of the descriptor.
    copy->parts = value->reference;
    *reference = copy.release(); // freed by the reference suite's Free
    return kSPNoError;
}

SPErr MakeReference(PIActionReference* reference)
{
    if (!reference)
        return kSPBadParameterError;
    *reference = std::make_unique<OpaquePIActionReference>().release(); // freed by FreeReference
    return kSPNoError;
}

SPErr FreeReference(PIActionReference reference)
{
    std::unique_ptr<OpaquePIActionReference> owned(reference);
    return kSPNoError;
}

SPErr AddPart(PIActionReference reference, ReferencePart part)
{
    if (!reference)
        return kSPBadParameterError;
    reference->parts.push_back(std::move(part));
    return kSPNoError;
}

SPErr PutClass(PIActionReference reference, DescriptorClassID desiredClass)
{
    // Each put appends a part, and GetDesiredClass reports the class of the first part.
    return AddPart(reference, {desiredClass, ReferencePart::Form::byClass, 0, 0, {}});
}

SPErr PutEnumerated(PIActionReference reference, DescriptorClassID desiredClass, DescriptorEnumTypeID type,
    DescriptorEnumID value)
{
    return AddPart(reference, {desiredClass, ReferencePart::Form::enumerated, type, value, {}});
}

SPErr PutName(PIActionReference reference, DescriptorClassID desiredClass, const char* name)
{
    if (!name)
        return kSPBadParameterError;
    // The name is copied into the part's string, so the caller's buffer need not outlive the call.
    return AddPart(reference, {desiredClass, ReferencePart::Form::name, 0, 0, name});
}

SPErr GetDesiredClass(PIActionReference reference, DescriptorClassID* desiredClass)
{
    // An empty reference has no desired class and is refused.
    if (!reference || reference->parts.empty() || !desiredClass)
        return kSPBadParameterError;
    *desiredClass = reference->parts.front().desiredClass;
    return kSPNoError;
}

std::string FlattenReference(const std::vector<ReferencePart>& parts)
{
    // Parts are joined with ", ": a single enumerated part for 'Brsh' 'Ordn' 'Trgt' gives
    // "ref[enum Brsh Ordn Trgt]".
    std::string text = "ref[";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const ReferencePart& part = parts[i];
        if (i)
            text += ", ";
        switch (part.form) {
        case ReferencePart::Form::byClass:
            text += "class " + FourChars(part.desiredClass);
            break;
        case ReferencePart::Form::enumerated:
            text += "enum " + FourChars(part.desiredClass) + " " + FourChars(part.enumType) + " "
                + FourChars(part.enumValue);
            break;
        case ReferencePart::Form::name:
            text += "name " + FourChars(part.desiredClass) + " \"" + part.name + "\"";
            break;
        }
    }
    return text + "]";
}

std::string Flatten(const OpaquePIActionDescriptor& descriptor)
{
    std::string text = "{";
    bool first = true;
    for (const auto& [key, value] : descriptor.items) {
        if (!first)
            text += "; ";
        first = false;
        // A key with a string ID prints by that ID, any other key as its four characters.
        const std::string name = KeyName(key);
        text += (name.empty() ? FourChars(key) : name) + "=";
        char number[64];
        switch (value.type) {
        case typeActionInteger:
            text += "long " + std::to_string(value.integer);
            break;
        case typeActionUnitFloat:
            // %g drops trailing zeros: 25.0 with unit '#Pxl' reads "#Pxl 25", and 0.5 reads "0.5".
            std::snprintf(number, sizeof number, "%g", value.number);
            text += FourChars(value.unit) + " " + number;
            break;
        case typeActionObject:
            text += "obj " + FourChars(value.objectClass) + " " + Flatten(*value.object);
            break;
        case typeActionReference:
            text += FlattenReference(value.reference);
            break;
        // Any other type prints only its four-character type code, with no value.
        default:
            text += FourChars(value.type);
        }
    }
    return text + "}";
}

}

const Value* Find(const OpaquePIActionDescriptor& descriptor, DescriptorKeyID key)
{
    for (const auto& [itemKey, value] : descriptor.items)
        if (itemKey == key)
            return &value;
    return nullptr;
}

std::string FourChars(UInt32 code)
{
    std::string text;
    // The most significant byte comes first, so 'long' prints "long"; a byte outside printable
    // ASCII prints as '?'.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((code >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

PIActionDescriptor NewDescriptor()
{
    // Ownership passes to the caller through release.
    return std::make_unique<OpaquePIActionDescriptor>().release(); // freed by the suite's Free
}

const PSActionDescriptorSuite& DescriptorSuite()
{
    // Aggregate initialization, so the order must follow the member order of
    // PSActionDescriptorSuite in suites.h.
    static const PSActionDescriptorSuite suite {Make, Free, GetCount, GetKey, GetType, PutInteger, PutUnitFloat,
        PutObject, PutReference, GetInteger, GetUnitFloat, GetObject, GetReference};
    return suite;
}

const PSActionReferenceSuite& ReferenceSuite()
{
    static const PSActionReferenceSuite suite {MakeReference, FreeReference, PutClass, PutEnumerated, PutName,
        GetDesiredClass};
    return suite;
}

}

std::string standin::suitehost::FlattenDescriptor(PIActionDescriptor descriptor)
{
    // A null descriptor flattens to "{}", the same text as an empty one.
    return descriptor ? detail::Flatten(*descriptor) : "{}";
}
