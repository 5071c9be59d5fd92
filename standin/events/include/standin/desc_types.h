#pragma once
// Descriptor and parameter type codes shared by Carbon events and inter-process events.
// Any stand-in that needs these codes includes this header instead of defining its own.

#include "standin/core.h"

enum : DescType {
    typeWildCard = '****',
    typeNull = 'null',
    typeSInt16 = 'shor',
    typeSInt32 = 'long',
    typeUInt16 = 'ushr',
    typeUInt32 = 'magn',
    typeSInt64 = 'comp',
    typeUInt64 = 'ucom',
    typeIEEE32BitFloatingPoint = 'sing',
    typeIEEE64BitFloatingPoint = 'doub',
    typeBoolean = 'bool',
    typeTrue = 'true',
    typeFalse = 'fals',
    typeChar = 'TEXT',
    typeUTF8Text = 'utf8',
    typeUnicodeText = 'utxt',
    typeType = 'type',
    typeEnumerated = 'enum',
    typeProcessSerialNumber = 'psn ',
    typeApplSignature = 'sign',
    typeKernelProcessID = 'kpid',
    typeFSRef = 'fsrf',
    typeFileURL = 'furl',
    typeAlias = 'alis',
    typeAEList = 'list',
    typeAERecord = 'reco',
    typeAppleEvent = 'aevt',
    typeOSStatus = 'osst',
    typeVoidPtr = 'void',
};
