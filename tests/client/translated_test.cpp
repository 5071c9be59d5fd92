/*
 * Tests byte-order conversion for clients that run translated. A probe program runs as a child
 * process, and TRELVO_STANDIN_PROC_NATIVE chooses how its translation query answers. The records
 * it sends are compared with what the helper logged and with what the helper reports in Clients().
 * A registered translated client sends little-endian records while its own records stay
 * big-endian, and records sent without registration go out unconverted. Device messages coming to
 * such a client are converted on arrival, and opaque data messages are dropped.
 */
#include "client_fixture.h"

namespace client_test {
namespace {

using Translated = HelperTest;

// The same record in two forms: the first four bytes reversed, the third group left as is, and
// each other four-byte group byte-swapped.
const std::string kBigTilt = "54537431" "0000002a" "ab020304" "000000c8" "0000012c" "00000190" "000001f4" "00000258";
const std::string kLittleTilt = "53543174" "2a000000" "ab020304" "c8000000" "2c010000" "90010000" "f4010000" "58020000";

TEST_F(Translated, ClientRecordIsConvertedWhenTheProcessRunsTranslated)
{
    // Four-byte fields are reversed, two-byte fields are swapped, and the name bytes are unchanged
    // between the two forms.
    const std::string big = "5a504454" "0001" "0002" "0000001c" "41424344" "00000000" "04436f7265" + Zeros(59);
    const std::string little = "5444505a" "0100" "0200" "1c000000" "44434241" "00000000" "04436f7265" + Zeros(59);
    struct Case {
        const char* proc_native;
        const std::string& record;
        const char* order;
    };
    const Case cases[] = {
        { "translated", little, "little" }, // the query answers 0
        { "failing", little, "little" },    // any error but ENOENT counts as translated
        { "native", big, "big" },
        { "unsupported", big, "big" },      // ENOENT: this machine
    };
    // Probes register one after another with the same helper, so the expected ID climbs by one for
    // each case.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proc_native);
        helper->Control({ "clear-log" });
        // The probe waits in its run loop after registering: the helper drops the clients of probes
        // that have ended, so the record is read while its probe lives.
        ChildProcess probe({ TRELVO_CLIENT_PROBE, "register 0x41424344 04436f7265 2 0x1c", "install" },
            { std::string("TRELVO_STANDIN_PROC_NATIVE=") + c.proc_native });
        ASSERT_EQ(probe.ReadLine(), "id=" + std::to_string(++id));
        EXPECT_EQ(Logged("3dRC"), std::vector<std::string> { "3dRC ----:ZPDT:" + c.record });
        // The trailing space stops pid 12 from matching a line for pid 123.
        const std::string pid = "pid=" + std::to_string(probe.pid()) + " ";
        std::string client;
        for (const auto& line : helper->Clients())
            if (line.find(pid) != std::string::npos)
                client = line;
        EXPECT_NE(client.find("kind=2 mask=0x0000001c signature=ABCD name=Core"), std::string::npos) << client;
        EXPECT_NE(client.find(std::string("order=") + c.order), std::string::npos) << client;
    }
}

TEST_F(Translated, MaskAndPressureTiltAreConvertedAfterRegistration)
{
    auto out = RunProbe("translated", { "register 0x2a2a2a2a - 1 0x1c", "mask 1 0x12345678", "set-tilt " + kBigTilt,
                                        "get-tilt" });
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1], "err=0");
    // After set-tilt the probe prints its own record, which stays big-endian.
    EXPECT_EQ(out[2], "err=0 record=" + kBigTilt);  // the caller's record is left alone
    EXPECT_EQ(out[3], "err=0 record=" + kBigTilt);  // converted in place after the read
    // The mask request goes out in little-endian order.
    EXPECT_EQ(Logged("3dSM"), std::vector<std::string> { "3dSM ----:ZPMK:4b4d505a" "0100" "01000000" "78563412" });
    EXPECT_EQ(Logged("3dST"), std::vector<std::string> { "3dST ----:ZPTS:" + kLittleTilt });
    // The helper's stored record equals the big-endian form the probe started with.
    EXPECT_NE(helper->Control({ "state" }).find("tilt=" + kBigTilt), std::string::npos);
}

TEST_F(Translated, WithoutRegistrationRecordsGoUnconverted)
{
    auto out = RunProbe("translated", { "set-tilt " + kBigTilt, "get-tilt" });
    // Without registration the probe does not know the helper's order, so nothing is converted.
    EXPECT_EQ(out, (std::vector<std::string> { "err=0 record=" + kBigTilt, "err=0 record=" + kBigTilt }));
    EXPECT_EQ(Logged("3dST"), std::vector<std::string> { "3dST ----:ZPTS:" + kBigTilt });
}

// Hex for `bytes` bytes counting 00, 01, 02 and so on, wrapping after ff. Counting(4) is
// "00010203". `digits` holds two digits and the terminating null.
std::string Counting(int bytes)
{
    std::string hex;
    char digits[3];
    for (int i = 0; i < bytes; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", unsigned(i & 0xFF));
        hex += digits;
    }
    return hex;
}

TEST_F(Translated, DeviceMessagesAreConvertedAndOpaqueDataIsDropped)
{
    ChildProcess probe({ TRELVO_CLIENT_PROBE, "register 0x38424953 - 2 0x0f03", "install" },
                       { "TRELVO_STANDIN_PROC_NATIVE=translated" });
    ASSERT_EQ(probe.ReadLine(), "id=1");
    // The "added" line carries the connection, which the final removal line must repeat.
    auto added = probe.ReadLine();
    ASSERT_TRUE(added && added->rfind("added ", 0) == 0) << added.value_or("(nothing)");
    ASSERT_EQ(probe.ReadLine(), "install err=0");

    // The helper speaks the client's byte order; after conversion the record reads big-endian.
    helper->Control({ "button", "down", "3" });
    auto line = probe.ReadLine();
    ASSERT_TRUE(line);
    std::string record = line->substr(std::string("msg 3dSR ").size());
    // The first 12 bytes read as client 1, code 2 and value 3, as for "button down 3" in
    // DeliveryTest.
    EXPECT_EQ(record.substr(0, 24), "0000" "0001" "0002" "0000" "00000003");
    // Bytes 28 to 41.
    EXPECT_EQ(record.substr(56, 28), Zeros(14)); // no trigger points, no motion, lights off

    // Bytes sent as they are show the conversion itself.
    helper->Control({ "send", "3dSR", Counting(48) });
    // Counting bytes show the conversion by position: 00 01 02 03 becomes 02 03 00 01, 08 to 0b
    // stay in place, and 14 to 17 come out reversed.
    EXPECT_EQ(probe.ReadLine(), "msg 3dSR 02030001" "06070405" "08090a0b" "101112130c0d0e0f" "171615141b1a1918"
                                "1e1f1c1d" "22232021" "26272425" "2b2a2829" "2c2d2e2f");
    helper->Control({ "send", "3dDA", "0102030405060708" });
    helper->Control({ "send", "3dTS", Counting(32) });
    // No line for the data message comes before this one, so it was dropped. In this record only
    // bytes 0 to 3 and 8 to 11 move; everything from byte 12 on is unchanged.
    EXPECT_EQ(probe.ReadLine(), "msg 3dTS 02030001" "04050607" "0b0a0908" + Counting(32).substr(24));

    helper->Control({ "detach" });
    // substr(6) removes "added " and leaves the connection.
    EXPECT_EQ(probe.ReadLine(), "removed " + added->substr(6) + " " + std::to_string(0xE0000010u));
}

}
}
