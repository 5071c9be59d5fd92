// Device records handed to the message procedure on this thread, and the events that reach the
// main queue. No device task runs in this process.

#include "FBAAlert.h"
#include "ZephrinInterface.h"
#include "zephrin_records.h"

#include <standin/notification.h>

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <vector>

namespace {

using zephrin_test::Read;
using zephrin_test::Record;
using zephrin_test::RecordBytes;

// One captured device event. Every kParams parameter present is kept in one map widened to SInt64,
// so a single map comparison checks the exact set of parameters and their values.
struct Posted {
    EventKind kind;
    EventAttributes attributes;
    // Every 'zphr' parameter present, widened.
    std::map<EventParamName, SInt64> params;
};

// Only device events, filled by Capture during dispatch and read back by Deliver.
std::vector<Posted> g_posted;
// The class of every event Capture sees, device or marker, in dispatch order.
std::vector<EventClass> g_order;

// Each parameter read from a device event, with the type it must carry; Param checks both the type
// and the byte size against this.
const std::pair<EventParamName, EventParamType> kParams[] = {
    { kEventParamZephrinButton, typeSInt16 },  { kEventParamZephrinModifiers, typeUInt32 },
    { kEventParamZephrinLights, typeUTF8Text }, { kEventParamZephrinIncrement, typeSInt16 },
    { kEventParamZephrinScroll, typeSInt32 },  { kEventParamZephrinPanX, typeSInt16 },
    { kEventParamZephrinPanY, typeSInt16 },    { kEventParamZephrinZoom, typeSInt16 },
    { kEventParamZephrinHandOn, typeSInt16 },  { kEventParamZephrinTime, typeSInt64 },
};

// Reads with typeWildCard into an 8-byte buffer, so any parameter up to 8 bytes fits; an absent
// parameter gives nullopt. The value is then taken in native order at the width its type implies,
// and text is one byte returned as its value.
std::optional<SInt64> Param(EventRef event, EventParamName name, EventParamType type)
{
    UInt8 bytes[8] = {};
    ByteCount size = 0;
    EventParamType actual = 0;
    if (GetEventParameter(event, name, typeWildCard, &actual, sizeof bytes, &size, bytes) != noErr)
        return std::nullopt;
    EXPECT_EQ(actual, type) << "parameter type";
    switch (type) {
    case typeSInt16:
        EXPECT_EQ(size, 2u);
        return Read<SInt16>(bytes);
    case typeSInt32:
        EXPECT_EQ(size, 4u);
        return Read<SInt32>(bytes);
    case typeUInt32:
        EXPECT_EQ(size, 4u);
        return Read<UInt32>(bytes);
    case typeUTF8Text:
        EXPECT_EQ(size, 1u);
        return bytes[0];
    default:
        EXPECT_EQ(size, 8u);
        return Read<SInt64>(bytes);
    }
}

// Records the class before filtering, so the marker event appears in g_order while only device
// events reach g_posted.
OSStatus Capture(EventHandlerCallRef, EventRef event, void*)
{
    g_order.push_back(GetEventClass(event));
    if (GetEventClass(event) != kEventClassZephrin)
        return noErr;
    Posted posted { GetEventKind(event), GetEventAttributes(event), {} };
    for (auto [name, type] : kParams)
        if (auto value = Param(event, name, type))
            posted.params[name] = *value;
    g_posted.push_back(posted);
    return noErr;
}

// RecordBytes writes this into every record; each posted event's mtim must equal it unchanged.
constexpr SInt64 kStamp = 0x0123456789ABCDEFLL;
// Set as the key modifiers in SetUp; down events of codes 2, 3 and 4 carry it as kmod.
constexpr UInt32 kHeld = shiftKey | cmdKey;

class Handler : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_posted.clear();
        g_order.clear();
        standin::notification::Reset();
        standin::events::SetKeyModifiers(kHeld);
        qvx::gDeviceState.mainQueue = GetMainEventQueue();
        qvx::gDeviceState.filterByClient = false;
        // Client 7 is the address that the filtering test's to_us record matches.
        qvx::gDeviceState.clientID = 7;
        const EventTypeSpec specs[] = { { kEventClassZephrin, 1 }, { kEventClassZephrin, 2 }, { kEventClassZephrin, 3 },
            { kEventClassZephrin, 4 }, { kEventClassZephrin, 5 }, { kEventClassZephrin, 6 }, { 'mark', 1 } };
        // Handles device kinds 1 through 6 and the 'mark' marker used in the ordering test.
        InstallApplicationEventHandler(Capture, std::size(specs), specs, nullptr, &m_handler);
    }
    void TearDown() override
    {
        RemoveEventHandler(m_handler);
        standin::events::SetKeyModifiers(0);
        // Dismissals are dispatched by RunUntilIdle before Reset, so no alert carries over to the
        // next test.
        standin::notification::DismissAll();
        standin::events::RunUntilIdle();
        standin::notification::Reset();
        qvx::gDeviceState.clientID = 0;
    }

    // Hands one record to the message procedure and dispatches what it posted.
    std::vector<Posted> Deliver(const Record& record, UInt32 type = kTrelvoEventRecordMessage)
    {
        g_posted.clear();
        // Builds the 48-byte big-endian record, with kStamp as its time.
        auto bytes = RecordBytes(record, kStamp);
        qvx::messageHandlerProc(1, type, bytes.data());
        // The handler only posts; dispatching here runs Capture, and clearing g_posted first
        // leaves just this record's events.
        standin::events::RunUntilIdle();
        return g_posted;
    }

    EventHandlerRef m_handler = nullptr;
};

using P = std::map<EventParamName, SInt64>;

struct Case {
    const char* what;
    Record record;
    // nullopt means the record must post nothing.
    std::optional<EventKind> kind;
    P params; // besides 'mtim'
};

// Rules the table pins down. Codes 0, 1, 7, 8, 9, 18 and 0xFFFF post nothing, and buttons and
// hand-on use only the low 16 bits (0x10003 gives 3). Down events of codes 2 to 4 carry kmod,
// while up events and code 5 do not, and code 5 going up posts nothing. Zoom posts only when |z|
// exceeds |x| (10 against 100 posts; 100 against 100 does not), and pan only when its axis is
// strictly largest. A pan with value 0 posts zeros whatever the axes.
const Case kCases[] = {
    { "code 0", { 0, 1 }, std::nullopt, {} },
    { "code 1", { 1, 1 }, std::nullopt, {} },
    { "code 7", { 7, 1 }, std::nullopt, {} },
    { "code 8", { 8, 1 }, std::nullopt, {} },
    { "code 9", { 9, 1 }, std::nullopt, {} },
    { "code 18", { 18, 1 }, std::nullopt, {} },
    { "code 0xFFFF", { 0xFFFF, 1 }, std::nullopt, {} },
    { "button 5 down", { 2, 5 }, 1, { { 'kmod', kHeld }, { 'mbtn', 5 } } },
    { "button low 16 bits", { 2, 0x10003 }, 1, { { 'kmod', kHeld }, { 'mbtn', 3 } } },
    { "button up", { 2, 0 }, 2, { { 'mbtn', 0 } } },
    { "nav value 1", { 3, 1 }, 1, { { 'kmod', kHeld }, { 'mbtn', 4 } } },
    { "nav value 2", { 3, 2 }, 1, { { 'kmod', kHeld }, { 'mbtn', 16 } } },
    { "nav value 7", { 3, 7 }, 1, { { 'kmod', kHeld }, { 'mbtn', 8 } } },
    { "nav value -1", { 3, -1 }, 1, { { 'kmod', kHeld }, { 'mbtn', 8 } } },
    { "nav up", { 3, 0 }, 2, { { 'mbtn', 8 } } },
    { "light button down", { 4, 1, 0, 0, 0, 1 }, 1, { { 'kmod', kHeld }, { 'mbtn', 1 }, { 'mled', 1 } } },
    { "light button up", { 4, 0, 0, 0, 0, 0 }, 2, { { 'mbtn', 0 }, { 'mled', 0 } } },
    { "second button down", { 5, 9 }, 1, { { 'mbtn', 2 } } },
    { "second button up", { 5, 0 }, std::nullopt, {} },
    { "hand on", { 6, 1 }, 6, { { 'mfOn', 1 } } },
    { "hand off", { 6, 0 }, 6, { { 'mfOn', 0 } } },
    { "hand low 16 bits", { 6, 0x10002 }, 6, { { 'mfOn', 2 } } },
    { "step up", { 10, 3 }, 3, { { 'minc', 1 }, { 'mscl', 3 } } },
    { "step down", { 11, 3 }, 3, { { 'minc', -1 }, { 'mscl', -3 } } },
    { "step down, most negative", { 11, INT32_MIN }, 3, { { 'minc', -1 }, { 'mscl', INT32_MIN } } },
    { "zoom out", { 12, 1, 10, 10, 100 }, 5, { { 'mzom', -6 } } },
    { "zoom out, x not smaller", { 12, 1, 100, 10, 100 }, std::nullopt, {} },
    { "zoom out, value 0", { 12, 0, 10, 10, 100 }, std::nullopt, {} },
    { "zoom in, negative axis", { 13, 1, 10, 10, -100 }, 5, { { 'mzom', 6 } } },
    { "zoom in, -32768 is the largest", { 13, 1, 32767, 0, -32768 }, 5, { { 'mzom', 2048 } } },
    { "pan up", { 14, 1, 40, -200, 30 }, 4, { { 'mpnx', 2 }, { 'mpny', -12 } } },
    { "pan up, y not dominant", { 14, 1, 40, 20, 30 }, std::nullopt, {} },
    { "pan up, rounds toward minus infinity", { 14, 1, -40, 200, 0 }, 4, { { 'mpnx', -3 }, { 'mpny', -12 } } },
    { "pan up stops", { 14, 0, 40, -200, 30 }, 4, { { 'mpnx', 0 }, { 'mpny', 0 } } },
    { "pan down", { 15, 1, 0, 200, 0 }, 4, { { 'mpnx', 0 }, { 'mpny', 12 } } },
    { "pan down stops", { 15, 0 }, 4, { { 'mpnx', 0 }, { 'mpny', 0 } } },
    { "pan left", { 16, 1, -200, -40, 0 }, 4, { { 'mpnx', -12 }, { 'mpny', -3 } } },
    { "pan left, tie", { 16, 1, 100, 100, 0 }, std::nullopt, {} },
    { "pan left stops", { 16, 0 }, 4, { { 'mpnx', 0 }, { 'mpny', 0 } } },
    { "pan right", { 17, 1, 200, 40, 0 }, 4, { { 'mpnx', 12 }, { 'mpny', 2 } } },
    { "pan right, z dominant", { 17, 1, 200, 40, 300 }, std::nullopt, {} },
};

TEST_F(Handler, EachRecordCodeGivesItsEventAndExactlyItsParameters)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        auto posted = Deliver(c.record);
        if (!c.kind) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        // Exactly one event, and map equality with mtim added, so any extra or missing parameter
        // fails.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].kind, *c.kind);
        EXPECT_EQ(posted[0].attributes, UInt32(kEventAttributeUserEvent));
        P expected = c.params;
        expected['mtim'] = kStamp;
        EXPECT_EQ(posted[0].params, expected);
    }
}

TEST_F(Handler, DeviceEventsGoAheadOfStandardEvents)
{
    EventRef marker = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, 'mark', 1, 0, kEventAttributeNone, &marker), noErr);
    // The marker is queued at standard priority before the record is delivered; the device event,
    // posted later, is still dispatched first.
    PostEventToQueue(GetMainEventQueue(), marker, kEventPriorityStandard);
    ReleaseEvent(marker);
    Deliver({ 2, 1 });
    EXPECT_EQ(g_order, (std::vector<EventClass> { kEventClassZephrin, 'mark' }));
}

TEST_F(Handler, FilteringTakesOnlyRecordsAddressedToThisClient)
{
    Record to_core { 2, 1 };
    to_core.client = 1;
    Record to_us { 2, 1 };
    to_us.client = 7;
    EXPECT_EQ(Deliver(to_core).size(), 1u); // not filtering: every record
    qvx::gDeviceState.filterByClient = true;
    // With filtering on, client 1 no longer matches the client ID 7 set in SetUp, while to_us
    // does.
    EXPECT_TRUE(Deliver(to_core).empty());
    EXPECT_EQ(Deliver(to_us).size(), 1u);
}

TEST_F(Handler, SeventeenTriggerPointsShowTheMisuseAlertAndPostNothing)
{
    // Every code from 0 to 17, including those that would post nothing, is rejected with one
    // alert. Dismissing the alert and running the loop leaves the next pass starting at zero
    // alerts.
    for (UInt16 code = 0; code <= 17; ++code) {
        SCOPED_TRACE(code);
        Record record { code, 1, 0, -200, 0 };
        record.triggerPoints = 17;
        EXPECT_TRUE(Deliver(record).empty());
        auto shown = standin::notification::ShownAlerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("Multiple triggerpoints"), std::string::npos);
        standin::notification::Dismiss(shown[0].request);
        standin::events::RunUntilIdle();
    }
    // The count is read before the type, for the settings record too.
    Record settings {};
    settings.triggerPoints = 0xFFFF;
    // A count of 0xFFFF on a settings message also raises exactly one alert and posts nothing.
    EXPECT_TRUE(Deliver(settings, kTrelvoPressureTiltMessage).empty());
    EXPECT_EQ(standin::notification::ShownAlerts().size(), 1u);
}

TEST_F(Handler, SixteenTriggerPointsAndOtherMessagesPassTheTest)
{
    Record record { 2, 1 };
    record.triggerPoints = 16;
    // Sixteen trigger points is the largest count that still posts.
    EXPECT_EQ(Deliver(record).size(), 1u);
    record.triggerPoints = 0;
    EXPECT_TRUE(Deliver(record, kTrelvoPressureTiltMessage).empty()); // not an event record
    // A data message is too short to hold a count: only its own 8 bytes are there to read.
    std::vector<UInt8> data(8, 0xFF);
    qvx::messageHandlerProc(1, kTrelvoDataMessage, data.data());
    standin::events::RunUntilIdle();
    EXPECT_TRUE(g_posted.empty());
    EXPECT_TRUE(standin::notification::ShownAlerts().empty());
}

TEST(DeviceTask, EndsWithOneWithoutItsParameters)
{
    // Without parameters, the task returns kTrelvoTaskNoParameters at once.
    EXPECT_EQ(qvx::trelvoThread(nullptr), qvx::kTrelvoTaskNoParameters);
}

}
