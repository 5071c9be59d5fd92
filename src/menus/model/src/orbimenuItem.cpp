/*
 * Base items only beep on Clear; dirty user items save before deletion.
 */
#include "menus/orbimenuItem.h"

#include "standin/core.h"

void orbimenuItem::Clear()
{
    SysBeep(1);
}

void orbimenuUserItem::PrepForDeletion()
{
    if (IsDirty())
        SaveChanges();
}
