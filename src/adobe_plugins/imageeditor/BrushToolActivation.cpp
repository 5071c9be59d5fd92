/*
 * Sets one property of the host's current target brush by playing a 'setd' event with no dialog.
 * The diameter setter is that call with "masterDiameter" and the '#Pxl' unit.
 * PlayeventDynamicSetProperty runs each suite call only while the previous one succeeded. It then
 * frees whatever was made, so the first error is returned whichever step failed.
 */
#include "BrushToolActivation.h"

#include "PSSuiteHolders.h"

SPErr PlayeventDynamicSetProperty(const char* propertyStringID, DescriptorUnitID unit, double value)
{
    const PSActionControlSuite* control = trl::ActionControlSuite();
    const PSActionDescriptorSuite* descriptors = trl::ActionDescriptorSuite();
    const PSActionReferenceSuite* references = trl::ActionReferenceSuite();
    // Missing suites or a null property ID fail before anything is allocated.
    if (!control || !descriptors || !references || !propertyStringID)
        return kSPBadParameterError;
    PIActionDescriptor target = nullptr;
    PIActionDescriptor properties = nullptr;
    PIActionReference brush = nullptr;
    DescriptorKeyID key = 0;
    SPErr error = descriptors->Make(&target);
    if (!error)
        error = descriptors->Make(&properties);
    if (!error)
        error = references->Make(&brush);
    if (!error)
        error = references->PutEnumerated(brush, 'Brsh', 'Ordn', 'Trgt');
    if (!error)
        error = descriptors->PutReference(target, 'null', brush);
    if (!error)
        error = control->StringIDToTypeID(propertyStringID, &key);
    if (!error)
        error = descriptors->PutUnitFloat(properties, key, unit, value);
    if (!error)
        error = descriptors->PutObject(target, 'T   ', 'Brsh', properties);
    if (!error)
        error = control->Play(nullptr, 'setd', target, plugInDialogDontDisplay);
    // Frees run in reverse order of creation, and only for handles that were actually made.
    if (brush)
        references->Free(brush);
    if (properties)
        descriptors->Free(properties);
    if (target)
        descriptors->Free(target);
    return error;
}

SPErr PlayeventDynamicSetMasterDiameter(double diameter)
{
    return PlayeventDynamicSetProperty("masterDiameter", '#Pxl', diameter);
}
