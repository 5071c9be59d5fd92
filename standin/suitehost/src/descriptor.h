/*
 * Descriptors keep key/value pairs in a vector, and references keep their parts in a vector. Each
 * value carries a type tag next to slots for every kind it can hold. A nested descriptor is held
 * through a shared pointer to a const descriptor. Each reference part selects a class by class, by
 * enumeration or by name.
 */
#pragma once
// The action descriptor and reference records behind the suites' opaque handles.

#include "standin/suitehost/suites.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standin::suitehost::detail {

struct ReferencePart {
    enum class Form { byClass, enumerated, name };
    DescriptorClassID desiredClass = 0;
    Form form = Form::byClass;
    DescriptorEnumTypeID enumType = 0;
    DescriptorEnumID enumValue = 0;
    std::string name;
};

struct Value {
    DescriptorTypeID type = 0;
    std::int32_t integer = 0;
    DescriptorUnitID unit = 0;
    double number = 0;
    DescriptorClassID objectClass = 0;
    std::shared_ptr<const OpaquePIActionDescriptor> object;
    std::vector<ReferencePart> reference;
};

const Value* Find(const OpaquePIActionDescriptor& descriptor, DescriptorKeyID key);
std::string FourChars(UInt32 code);
// The string ID a key was made from, if any.
std::string KeyName(DescriptorKeyID key);

const PSActionDescriptorSuite& DescriptorSuite();
const PSActionReferenceSuite& ReferenceSuite();
PIActionDescriptor NewDescriptor();

}

struct OpaquePIActionDescriptor {
    // A vector of pairs rather than a map, so items stay in insertion order and nothing here stops
    // a key from appearing twice.
    std::vector<std::pair<DescriptorKeyID, standin::suitehost::detail::Value>> items;
};

struct OpaquePIActionReference {
    std::vector<standin::suitehost::detail::ReferencePart> parts;
};
