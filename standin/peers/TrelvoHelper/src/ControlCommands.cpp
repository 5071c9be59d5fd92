/*
 * Parses the words of a control command and turns them into device input, raw messages or reports
 * on the helper's state. RunCommand matches the verb together with the word count and validates
 * each number before casting it to its field's width. For device commands it answers "sent N",
 * where N is what the device service reports. InstallControl registers the frame handler, which
 * decodes the words, runs the command and always sends back a status byte with text, turning any
 * exception into an error reply.
 */
#include "ControlCommands.h"

#include "ControlWire.h"

#include <charconv>
#include <chrono>
#include <thread>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <cstdlib>

namespace trelvo_helper {

namespace {

// from_chars accepts no leading blanks or '+', and the end check rejects trailing text, so "12"
// parses but "12x", " 12" and "" do not.
std::optional<long> Number(const std::string& text)
{
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

CommandResult Fail(const std::string& why) { return { false, why + "\n" }; }

CommandResult Sent(std::size_t count) { return { true, "sent " + std::to_string(count) + "\n" }; }

std::optional<DeviceInput> PanInput(long x, long y)
{
    DeviceInput input;
    input.value = 1;
    input.x = SInt16(x);
    input.y = SInt16(y);
    // The larger magnitude picks the axis and its sign picks the direction: x=3, y=-5 gives
    // kCodePanUp. Equal magnitudes, including 0 0, give no input.
    if (std::labs(y) > std::labs(x))
        input.code = y < 0 ? kCodePanUp : kCodePanDown;
    else if (std::labs(x) > std::labs(y))
        input.code = x < 0 ? kCodePanLeft : kCodePanRight;
    else
        return std::nullopt;
    return input;
}

std::string Hex32(UInt32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

std::string DescribeClients(const HelperState& state)
{
    std::string text;
    for (const auto& [id, client] : state.clients) {
        text += "id=" + std::to_string(id) + " kind=" + std::to_string(client.kind) + " mask=" + Hex32(client.mask)
            + " signature=" + FourCCText(client.signature) + " name=" + client.name
            + " pid=" + std::to_string(client.pid)
            + " order=" + (client.order == ByteOrder::kBig ? "big" : "little") + "\n";
    }
    return text;
}

std::string DescribeState(const HelperState& state, const DeviceService& device)
{
    return "lights=" + std::string(state.lights_on ? "on" : "off")
        + " device=" + (device.attached() ? "attached" : "detached")
        + " connections=" + std::to_string(device.open_connections())
        + " interested=" + std::to_string(device.interested_clients()) + " clients=" + std::to_string(state.clients.size())
        + " silent=" + (state.silent ? "on" : "off") + " tilt=" + ToHex(state.tilt.data(), state.tilt.size()) + "\n";
}

// Together these bound a burst: the count times the interval may not exceed 5000 ms, so 100
// records at 50 ms pass but 101 do not.
constexpr long kMaxBurstRecords = 10000;
constexpr long kMaxBurstMilliseconds = 5000;

bool InRange16(long value) { return value >= -32768 && value <= 32767; }

}

CommandResult RunCommand(const std::vector<std::string>& words, HelperState& state, DeviceService& device,
                         const std::function<void()>& quit)
{
    // An empty command has the verb "", which matches no branch and ends in the unknown-command
    // reply. arg yields no number for a word that is missing.
    const std::string verb = words.empty() ? "" : words[0];
    auto arg = [&](std::size_t i) { return i < words.size() ? Number(words[i]) : std::nullopt; };

    if (verb == "button" && words.size() == 3 && words[1] == "down") {
        auto button = arg(2);
        // The upper bound keeps the button number within SInt32, so the cast below does not wrap.
        if (!button || *button <= 0 || *button > 0x7FFFFFFF)
            return Fail("button number must be positive");
        return Sent(device.SendInput({ kCodeButton, SInt32(*button) }));
    }
    if (verb == "button" && words.size() >= 2 && words[1] == "up")
        return Sent(device.SendInput({ kCodeButton, 0 }));
    if (verb == "step" && words.size() == 2) {
        auto steps = arg(1);
        if (!steps || *steps == 0 || std::labs(*steps) > 0x7FFFFFFF)
            return Fail("step count must be a non-zero number");
        // The sign picks the direction and the magnitude becomes the value: "step -3" sends
        // kCodeStepDown with 3.
        return Sent(device.SendInput({ *steps > 0 ? kCodeStepUp : kCodeStepDown, SInt32(std::labs(*steps)) }));
    }
    if (verb == "pan" && words.size() == 2 && words[1] == "stop")
        return Sent(device.SendInput({ kCodePanUp, 0 }));
    if (verb == "pan" && words.size() == 3) {
        auto x = arg(1), y = arg(2);
        if (!x || !y || !InRange16(*x) || !InRange16(*y))
            return Fail("pan needs two 16-bit numbers");
        auto input = PanInput(*x, *y);
        if (!input)
            return Fail("pan needs one axis larger than the other");
        return Sent(device.SendInput(*input));
    }
    if (verb == "zoom" && words.size() == 2) {
        auto z = arg(1);
        if (!z || *z == 0 || !InRange16(*z))
            return Fail("zoom needs a non-zero 16-bit number");
        // Zoom carries its amount on the z axis with value 1, and the sign picks in or out.
        DeviceInput input { *z > 0 ? kCodeZoomIn : kCodeZoomOut, 1 };
        input.z = SInt16(*z);
        return Sent(device.SendInput(input));
    }
    if (verb == "proximity" && words.size() == 2 && (words[1] == "0" || words[1] == "1"))
        return Sent(device.SendInput({ kCodeProximity, words[1] == "1" ? 1 : 0 }));
    if (verb == "event" && (words.size() == 3 || words.size() == 6)) {
        auto code = arg(1), value = arg(2);
        // The code must fit the record's 16-bit field. The three axes are optional and keep
        // DeviceInput's defaults when left out.
        if (!code || !value || *code < 0 || *code > 0xFFFF)
            return Fail("event needs a code and a value");
        DeviceInput input { UInt16(*code), SInt32(*value) };
        if (words.size() == 6) {
            auto x = arg(3), y = arg(4), z = arg(5);
            if (!x || !y || !z || !InRange16(*x) || !InRange16(*y) || !InRange16(*z))
                return Fail("axes must be 16-bit numbers");
            input.x = SInt16(*x);
            input.y = SInt16(*y);
            input.z = SInt16(*z);
        }
        return Sent(device.SendInput(input));
    }
    if (verb == "record" && (words.size() == 8 || words.size() == 10)) {
        auto code = arg(1), value = arg(2), x = arg(3), y = arg(4), z = arg(5), triggers = arg(6), client = arg(7);
        if (!code || !value || !x || !y || !z || !triggers || !client)
            return Fail("record needs CODE VALUE X Y Z TRIGGERS CLIENT as numbers");
        if (*code < 0 || *code > 0xFFFF || *triggers < 0 || *triggers > 0xFFFF || *client < 0 || *client > 0xFFFF
            || *value < INT32_MIN || *value > INT32_MAX || !InRange16(*x) || !InRange16(*y) || !InRange16(*z))
            return Fail("record: code, trigger points and client are 16-bit unsigned, the value 32-bit, axes 16-bit");
        long count = 1, interval = 0;
        if (words.size() == 10) {
            auto n = arg(8), ms = arg(9);
            // The burst holds the helper's loop, so it stays well inside a control reply's wait.
            if (!n || !ms || *n < 1 || *n > kMaxBurstRecords || *ms < 0 || *ms > 1000 || *n * *ms > kMaxBurstMilliseconds)
                return Fail("record: a burst is 1 to 10000 records at 0 to 1000 ms, lasting at most 5 s");
            count = *n;
            interval = *ms;
        }
        DeviceInput input { UInt16(*code), SInt32(*value), SInt16(*x), SInt16(*y), SInt16(*z), UInt16(*triggers) };
        std::size_t sent = 0;
        // Deadlines advance from one fixed start, so the time spent sending does not delay later
        // records, and the first record goes out at once.
        auto next = std::chrono::steady_clock::now();
        for (long i = 0; i < count; ++i) {
            std::this_thread::sleep_until(next);
            // The reply's count is the sum of what each SendRecord call returns.
            sent += device.SendRecord(input, UInt16(*client));
            next += std::chrono::milliseconds(interval);
        }
        return Sent(sent);
    }
    if (verb == "send" && words.size() == 3) {
        standin::Bytes bytes;
        // The type must be exactly four characters, and the payload at most 4096 bytes after hex
        // decoding.
        if (words[1].size() != 4 || !FromHex(words[2], bytes) || bytes.size() > 4096)
            return Fail("send needs a four-character type and hex bytes");
        const auto& t = words[1];
        // The characters pack with the first one in the highest byte, so "3dSR" gives the same
        // value as the literal '3dSR'.
        UInt32 type = (UInt32(UInt8(t[0])) << 24) | (UInt32(UInt8(t[1])) << 16) | (UInt32(UInt8(t[2])) << 8) | UInt8(t[3]);
        return Sent(device.SendRaw(type, bytes));
    }
    if (verb == "attach" && words.size() == 1) {
        device.Attach();
        return { true, "attached\n" };
    }
    if (verb == "detach" && words.size() == 1) {
        device.Detach();
        return { true, "detached\n" };
    }
    if (verb == "state" && words.size() == 1)
        return { true, DescribeState(state, device) };
    if (verb == "clients" && words.size() == 1)
        return { true, DescribeClients(state) };
    if (verb == "log" && words.size() == 1) {
        std::string text;
        for (const auto& line : state.log)
            text += line + "\n";
        return { true, text };
    }
    if (verb == "clear-log" && words.size() == 1) {
        state.log.clear();
        return { true, "" };
    }
    if (verb == "silent" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        // Only the flag is set here; the reply echoes the word given.
        state.silent = words[1] == "on";
        return { true, "silent " + words[1] + "\n" };
    }
    if (verb == "quit" && words.size() == 1) {
        // The reply is built after quit returns.
        quit();
        return { true, "quitting\n" };
    }
    return Fail("unknown command; see trelvo_helper/control.h");
}

void InstallControl(HelperState& state, DeviceService& device, std::function<void()> quit)
{
    // The handler keeps references to state and device, so both must outlive the registration;
    // quit is held by copy.
    standin::RegisterMessageKind(kControlFrame, [&state, &device, quit](standin::Connection& connection,
                                                                        standin::Frame frame) {
        CommandResult result;
        try {
            result = RunCommand(DecodeCommand(frame.payload), state, device, quit);
        } catch (const std::exception& error) {
            result = { false, std::string(error.what()) + "\n" };
        }
        // Byte 0 is 0 for ok and 1 for error, followed by the text bytes, which is the layout
        // SendControl reads back.
        standin::Bytes reply { UInt8(result.ok ? 0 : 1) };
        reply.insert(reply.end(), result.text.begin(), result.text.end());
        connection.Send({ kControlReplyFrame, reply });
    });
}

}
