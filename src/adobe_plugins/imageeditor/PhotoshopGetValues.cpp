/*
 * Reads values from the host. GetBrushPropertyFromPS builds a reference to the target brush, turns
 * the property's string ID into a key, asks the host for the brush's descriptor and reads the unit
 * float stored under that key.
 */
#include "PhotoshopGetValues.h"

#include "PSSuiteHolders.h"

namespace qvx {

// Ignores all three arguments and returns 10 for every tool, property and unit.
double GetPreviousValueFromPS(DescriptorClassID, DescriptorKeyID, DescriptorUnitID) { return 10; }

bool GetBrushPropertyFromPS(const char* propertyStringID, DescriptorUnitID* unit, double* value)
{
    const PSActionControlSuite* control = trl::ActionControlSuite();
    const PSActionDescriptorSuite* descriptors = trl::ActionDescriptorSuite();
    const PSActionReferenceSuite* references = trl::ActionReferenceSuite();
    // A missing or empty property name is rejected before any host object is made.
    if (!control || !descriptors || !references || !propertyStringID || !*propertyStringID || !unit || !value)
        return false;
    PIActionReference brush = nullptr;
    PIActionDescriptor answer = nullptr;
    DescriptorKeyID key = 0;
    SPErr error = references->Make(&brush);
    // Each step runs only if every earlier one succeeded, so the first error is the one returned.
    if (!error)
        error = references->PutEnumerated(brush, 'Brsh', 'Ordn', 'Trgt');
    if (!error)
        error = control->StringIDToTypeID(propertyStringID, &key);
    if (!error)
        error = control->Get(&answer, brush);
    if (!error)
        error = descriptors->GetUnitFloat(answer, key, unit, value);
    // Whatever was made is freed on every path, including after a failed Get or GetUnitFloat.
    if (answer)
        descriptors->Free(answer);
    if (brush)
        references->Free(brush);
    return !error;
}

}
