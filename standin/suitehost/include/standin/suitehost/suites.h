#pragma once
// What a plug-in of the suite-based hosts compiles against. Every suite is reached through the
// basic suite by name and version, so a plug-in links nothing of the host. Names of the types
// and members are ours; the suite names and versions of the host's own suites are the host's.

#include "standin/core.h"
#include "standin/files.h"

#include <cstdint>

using SPErr = std::int32_t;
using SPBoolean = unsigned char;
enum : SPErr {
    kSPNoError = 0,
    kSPSuiteNotFoundError = 'S!Fd', // unknown name, or a version the host does not offer
    kSPBadParameterError = 'Parm',
    kSPCantPlayError = 'Play',      // an event, tool class or action the host cannot perform
    kSPVersionUnavailableError = 'Vers',
};

struct SPPlugin;
using SPPluginRef = SPPlugin*;

struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char* name, std::int32_t version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, std::int32_t version);
    SPBoolean (*IsEqual)(const char* token1, const char* token2);
};

// Handed to the entry point with every call.
struct SPMessageData {
    SPBasicSuite* basic;
    SPPluginRef self;
    void* data;
};

using SPPluginEntry = SPErr (*)(const char* caller, const char* selector, void* message);

inline constexpr const char* kSPInterfaceCaller = "SP Interface";
inline constexpr const char* kSPStartupSelector = "Startup";
inline constexpr const char* kSPShutdownSelector = "Shutdown";
inline constexpr const char* kSPAboutSelector = "About";

inline constexpr const char* kSPPluginsSuite = "SP Plug-ins Suite";
inline constexpr std::int32_t kSPPluginsSuiteVersion = 4;
struct SPPluginsSuite4 {
    SPErr (*GetPluginFileSpecification)(SPPluginRef plugin, FSSpec* file);
};

inline constexpr const char* kADMBasicSuite = "ADM Basic Suite";
inline constexpr std::int32_t kADMBasicSuiteVersion = 8;
struct ADMBasicSuite8 {
    void (*MessageAlert)(const char* message);
};

// Action events of the image editor.
using DescriptorEventID = UInt32;
using DescriptorClassID = UInt32;
using DescriptorKeyID = UInt32;
using DescriptorTypeID = UInt32;
using DescriptorUnitID = UInt32;
using DescriptorEnumTypeID = UInt32;
using DescriptorEnumID = UInt32;
using PIDialogPlayOptions = std::int32_t;
using PIDialogRecordOptions = std::int32_t;
enum : PIDialogPlayOptions { plugInDialogDontDisplay = 2 };
enum : DescriptorTypeID {
    typeActionInteger = 'long',
    typeActionUnitFloat = 'UntF',
    typeActionObject = 'Objc',
    typeActionReference = 'obj ',
    typeActionClass = 'type',
};

struct OpaquePIActionDescriptor;
using PIActionDescriptor = OpaquePIActionDescriptor*;
struct OpaquePIActionReference;
using PIActionReference = OpaquePIActionReference*;

using PIEventNotifierProc = void (*)(DescriptorEventID event, PIActionDescriptor descriptor,
    PIDialogRecordOptions options, void* data);

inline constexpr const char* kPSActionControlSuite = "SuiteHost Action Control";
inline constexpr std::int32_t kPSActionControlSuiteVersion = 1;
struct PSActionControlSuite {
    SPErr (*StringIDToTypeID)(const char* stringID, DescriptorClassID* typeID);
    // `result` (may be null) receives the host's result descriptor, owned by the caller.
    SPErr (*Play)(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor,
        PIDialogPlayOptions options);
    // A reference to the target application ('capp' enumerated 'Ordn' 'Trgt') answers its version
    // ('VrsM', 'VrsN' integers in an object 'HstV' under 'HstV'); one to the target brush ('Brsh'
    // 'Ordn' 'Trgt') answers the brush's properties, each a unit float under the key of its string
    // ID ("masterDiameter" in '#Pxl', ...). `result` is owned by the caller.
    SPErr (*Get)(PIActionDescriptor* result, PIActionReference reference);
    SPErr (*AddNotify)(SPPluginRef plugin, DescriptorEventID event, PIEventNotifierProc proc, void* data);
    SPErr (*RemoveNotify)(SPPluginRef plugin, DescriptorEventID event);
};

inline constexpr const char* kPSActionDescriptorSuite = "SuiteHost Action Descriptor";
inline constexpr std::int32_t kPSActionDescriptorSuiteVersion = 1;
struct PSActionDescriptorSuite {
    SPErr (*Make)(PIActionDescriptor* descriptor);
    SPErr (*Free)(PIActionDescriptor descriptor);
    SPErr (*GetCount)(PIActionDescriptor descriptor, std::uint32_t* count);
    SPErr (*GetKey)(PIActionDescriptor descriptor, std::uint32_t index, DescriptorKeyID* key);
    SPErr (*GetType)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorTypeID* type);
    SPErr (*PutInteger)(PIActionDescriptor descriptor, DescriptorKeyID key, std::int32_t value);
    SPErr (*PutUnitFloat)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorUnitID unit, double value);
    // Copies `value`.
    SPErr (*PutObject)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID type,
        PIActionDescriptor value);
    SPErr (*PutReference)(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionReference reference);
    SPErr (*GetInteger)(PIActionDescriptor descriptor, DescriptorKeyID key, std::int32_t* value);
    SPErr (*GetUnitFloat)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorUnitID* unit, double* value);
    // `value` is a new descriptor owned by the caller.
    SPErr (*GetObject)(PIActionDescriptor descriptor, DescriptorKeyID key, DescriptorClassID* type,
        PIActionDescriptor* value);
    // `reference` is a new reference owned by the caller.
    SPErr (*GetReference)(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionReference* reference);
};

inline constexpr const char* kPSActionReferenceSuite = "SuiteHost Action Reference";
inline constexpr std::int32_t kPSActionReferenceSuiteVersion = 1;
struct PSActionReferenceSuite {
    SPErr (*Make)(PIActionReference* reference);
    SPErr (*Free)(PIActionReference reference);
    SPErr (*PutClass)(PIActionReference reference, DescriptorClassID desiredClass);
    SPErr (*PutEnumerated)(PIActionReference reference, DescriptorClassID desiredClass, DescriptorEnumTypeID type,
        DescriptorEnumID value);
    SPErr (*PutName)(PIActionReference reference, DescriptorClassID desiredClass, const char* name);
    SPErr (*GetDesiredClass)(PIActionReference reference, DescriptorClassID* desiredClass);
};
