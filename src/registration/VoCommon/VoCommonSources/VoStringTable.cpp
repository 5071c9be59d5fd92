/*
 * A bare init that returns the object, and a fixed log message.
 */
#include "VoStringTable.h"

VoStringTable* VoStringTable::init() { return this; }

void VoStringTable::showMe() const { NSLog(CFSTR("I am an VoStringTable")); }
