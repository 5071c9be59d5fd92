/*
 * Keeps one process-wide table of manager callbacks and forwards each notification through it. The
 * manager fills the entries; while an entry is null its forwarder does nothing, and the two
 * questions answer false.
 */
#include "IDZephrinManagerHooks.h"

namespace qvx {

IDZephrinManagerHooks& zephrinManagerHooks()
{
    static IDZephrinManagerHooks hooks;
    return hooks;
}

namespace zephrin {

void endAttributeAdjustment()
{
    if (auto hook = zephrinManagerHooks().endAttributeAdjustment)
        hook();
}

void selectionChanged()
{
    if (auto hook = zephrinManagerHooks().selectionChanged)
        hook();
}

void selectionAttrChanged()
{
    if (auto hook = zephrinManagerHooks().selectionAttrChanged)
        hook();
}

bool isFeedbackViewShown()
{
    auto hook = zephrinManagerHooks().isFeedbackViewShown;
    return hook && hook();
}

bool isAdjustingValue()
{
    auto hook = zephrinManagerHooks().isAdjustingValue;
    return hook && hook();
}

}

}
