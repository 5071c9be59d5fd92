/*
 * Installs the Apple event handlers for '3DET' requests. Each request is logged first, then
 * answered by a function that reads the direct-object record. That function learns the sender's
 * byte order from how the record's four-character tag appears, and updates HelperState. Register
 * assigns client IDs and replies with the new ID. SetTilt stores a big-endian copy of the tilt
 * record and pushes it to DeviceService. While state.silent is set, requests installed with waits
 * set to true are logged but not answered. The '3DCM' notice is only logged.
 */
#include "RequestHandlers.h"

#include "standin/ae/receive.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace trelvo_helper {

namespace {

constexpr AEEventClass kDeviceClass = '3DET';
// The configuration window's notice that the menu sets changed; only recorded.
constexpr AEEventClass kMenuSetsClass = '3DCM';
constexpr AEEventID kMenuSetsChanged = '3dUP';
constexpr UInt32 kLightsControl = '3dsl';
constexpr SInt32 kLightsOff = 0x10000;
constexpr SInt32 kLightsOn = 0x10001;

// Reads big- or little-endian fields of a received record.
struct RecordReader {
    const UInt8* bytes;
    ByteOrder order;
    UInt16 U16(std::size_t at) const
    {
        // Example: bytes 01 02 read 0x0102 in big-endian order and 0x0201 in little-endian order.
        return order == ByteOrder::kBig ? UInt16((bytes[at] << 8) | bytes[at + 1])
                                        : UInt16((bytes[at + 1] << 8) | bytes[at]);
    }
    UInt32 U32(std::size_t at) const
    {
        UInt32 value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | bytes[order == ByteOrder::kBig ? at + i : at + 3 - i];
        return value;
    }
};

// The byte order of a record from the four characters of its type code, as sent.
std::optional<ByteOrder> OrderOfTag(const UInt8* bytes, const char (&tag)[5])
{
    // The tag as written means big-endian. The tag reversed ("TDPZ" for "ZPDT") means
    // little-endian. Anything else yields nullopt, which each caller turns into paramErr.
    if (std::memcmp(bytes, tag, 4) == 0)
        return ByteOrder::kBig;
    const char reversed[4] = { tag[3], tag[2], tag[1], tag[0] };
    if (std::memcmp(bytes, reversed, 4) == 0)
        return ByteOrder::kLittle;
    return std::nullopt;
}

std::optional<standin::Bytes> Param(const AppleEvent& event, AEKeyword keyword, DescType* type = nullptr)
{
    Size size = 0;
    DescType actual = 0;
    // The size is queried first so the buffer holds the whole parameter. typeWildCard fetches the
    // data as stored, with no coercion.
    if (AESizeOfParam(&event, keyword, &actual, &size) != noErr)
        return std::nullopt;
    standin::Bytes bytes(std::size_t(size), 0);
    if (AEGetParamPtr(&event, keyword, typeWildCard, nullptr, bytes.data(), size, nullptr) != noErr)
        return std::nullopt;
    if (type)
        *type = actual;
    return bytes;
}

pid_t SenderOf(const AppleEvent& event)
{
    ProcessSerialNumber sender {};
    // The result is not checked. If the attribute cannot be read, sender stays zeroed and the pid
    // is 0.
    AEGetAttributePtr(&event, keyOriginalAddressAttr, typeProcessSerialNumber, nullptr, &sender, sizeof sender,
                      nullptr);
    return pid_t(sender.lowLongOfPSN);
}

// Parameter bytes shown in a log line; "..." marks a longer parameter.
constexpr std::size_t kLoggedParamBytes = 1024;

// "3dRC ----:ZPDT:5a504454..." for each parameter the event carries.
void LogRequest(HelperState& state, AEEventID id, const AppleEvent& event)
{
    std::string line = FourCCText(id);
    // Only the direct object and the '3dCT' parameter are logged, and each only when present.
    for (AEKeyword keyword : { AEKeyword(keyDirectObject), AEKeyword('3dCT') }) {
        DescType type = 0;
        if (auto bytes = Param(event, keyword, &type)) {
            line.append(" ").append(FourCCText(keyword)).append(":").append(FourCCText(type)).append(":")
                .append(ToHex(bytes->data(), std::min(bytes->size(), kLoggedParamBytes)));
            if (bytes->size() > kLoggedParamBytes)
                line += "...";
        }
    }
    state.log.Add(std::move(line));
}

std::optional<UInt32> HostUInt32(const AppleEvent& event, AEKeyword keyword, DescType type)
{
    UInt32 value = 0;
    Size size = 0;
    // Read in host order, coerced to type, and rejected unless exactly 4 bytes come back.
    if (AEGetParamPtr(&event, keyword, type, nullptr, &value, sizeof value, &size) != noErr || size != 4)
        return std::nullopt;
    return value;
}

OSErr Register(HelperState& state, const AppleEvent& event, AppleEvent& reply)
{
    auto record = Param(event, keyDirectObject);
    // Layout of the 84-byte record: kind at offset 6, mask at 8, signature at 12, name length at
    // 20, name from 21. A length of 64 or more leaves the name empty. The longest name accepted,
    // 63 bytes, ends exactly at byte 84.
    if (!record || record->size() != 84)
        return paramErr;
    auto order = OrderOfTag(record->data(), "ZPDT");
    if (!order)
        return paramErr;
    RecordReader in { record->data(), *order };
    Client client;
    client.kind = in.U16(6);
    client.mask = in.U32(8);
    client.signature = in.U32(12);
    UInt8 length = (*record)[20];
    if (length < 64)
        client.name.assign(reinterpret_cast<const char*>(record->data() + 21), length);
    client.pid = SenderOf(event);
    client.order = *order;
    // When next_client_id wraps past 65535 to 0, it restarts at 1. ID 0 is never assigned, and
    // SendInput uses 0 for a process without clients.
    if (state.next_client_id == 0)
        state.next_client_id = 1;
    client.id = state.next_client_id++;
    // The order a process registered with is then used for every record sent to it and for its
    // GetTilt replies.
    state.orders[client.pid] = *order;
    state.clients[client.id] = client;
    UInt32 id = client.id;
    return AEPutParamPtr(&reply, keyDirectObject, typeUInt32, &id, sizeof id);
}

OSErr Unregister(HelperState& state, const AppleEvent& event)
{
    auto id = HostUInt32(event, keyDirectObject, typeUInt32);
    if (!id)
        return paramErr;
    // An unknown ID erases nothing and still answers noErr.
    state.clients.erase(UInt16(*id));
    return noErr;
}

OSErr SetMask(HelperState& state, const AppleEvent& event)
{
    auto record = Param(event, keyDirectObject);
    if (!record || record->size() != 14)
        return paramErr;
    auto order = OrderOfTag(record->data(), "ZPMK");
    if (!order)
        return paramErr;
    RecordReader in { record->data(), *order };
    // The sender's order is recorded before the ID lookup, so a request whose ID is rejected still
    // updates that order.
    state.orders[SenderOf(event)] = *order;
    UInt32 id = in.U32(6);
    // IDs above 0xFFFF are rejected rather than cut to 16 bits.
    auto it = id <= 0xFFFF ? state.clients.find(UInt16(id)) : state.clients.end();
    if (it == state.clients.end())
        return paramErr;
    it->second.mask = in.U32(10);
    return noErr;
}

OSErr Control(HelperState& state, const AppleEvent& event, AppleEvent& reply)
{
    auto code = HostUInt32(event, keyDirectObject, typeUInt32);
    auto value = HostUInt32(event, '3dCT', typeSInt32);
    if (!code || !value)
        return paramErr;
    // The outcome travels inside the reply. The handler itself returns only AEPutParamPtr's error,
    // so an unknown control answers paramErr in the reply while the handler returns noErr.
    SInt32 result = noErr;
    if (*code == kLightsControl && SInt32(*value) == kLightsOff)
        state.lights_on = false;
    else if (*code == kLightsControl && SInt32(*value) == kLightsOn)
        state.lights_on = true;
    else
        result = paramErr;
    return AEPutParamPtr(&reply, keyDirectObject, typeSInt32, &result, sizeof result);
}

OSErr GetTilt(HelperState& state, const AppleEvent& event, AppleEvent& reply)
{
    TiltRecord record = state.tilt;
    // state.tilt is kept big-endian, so a little-endian sender gets a copy with its fields
    // reversed.
    if (state.OrderOf(SenderOf(event)) == ByteOrder::kLittle)
        ReverseTiltFields(record.data());
    return AEPutParamPtr(&reply, keyDirectObject, 'ZPTS', record.data(), Size(record.size()));
}

OSErr SetTilt(HelperState& state, DeviceService& device, const AppleEvent& event)
{
    auto record = Param(event, keyDirectObject);
    if (!record || record->size() != 32)
        return paramErr;
    static const UInt8 big_tags[4] = { 0x54, 0x53, 0x74, 0x31 };
    static const UInt8 little_tags[4] = { 0x53, 0x54, 0x31, 0x74 };
    ByteOrder order;
    if (std::memcmp(record->data(), big_tags, 4) == 0)
        order = ByteOrder::kBig;
    else if (std::memcmp(record->data(), little_tags, 4) == 0)
        order = ByteOrder::kLittle;
    else
        return paramErr;
    // Converted to big-endian before storing. GetTilt and DeviceService::SendTilt both assume
    // state.tilt is big-endian.
    if (order == ByteOrder::kLittle)
        ReverseTiltFields(record->data());
    state.orders[SenderOf(event)] = order;
    std::copy(record->begin(), record->end(), state.tilt.begin());
    // Every interested process gets the new record. The count sent is not used.
    device.SendTilt();
    return noErr;
}

}

void InstallRequestHandlers(HelperState& state, DeviceService& device)
{
    // Logging comes before the silence check, so unanswered requests still appear in the log.
    // While silent, only the handlers installed with waits set to true go unanswered. The others
    // are still applied.
    auto install = [&state](AEEventID id, bool waits, auto answer) {
        // state is captured by reference, so it must outlive the installed handlers, as it does in
        // main.
        standin::ae::InstallHandler(kDeviceClass, id, [&state, id, waits, answer](const AppleEvent& event,
                                                                                  AppleEvent& reply) -> OSErr {
            LogRequest(state, id, event);
            if (waits && state.silent)
                return standin::ae::kHandlerDoesNotAnswer;
            return answer(event, reply);
        });
    };
    install('3dRC', true, [&state](const AppleEvent& e, AppleEvent& r) { return Register(state, e, r); });
    install('3dUC', false, [&state](const AppleEvent& e, AppleEvent&) { return Unregister(state, e); });
    install('3dSM', false, [&state](const AppleEvent& e, AppleEvent&) { return SetMask(state, e); });
    install('3dCT', true, [&state](const AppleEvent& e, AppleEvent& r) { return Control(state, e, r); });
    install('3dGT', true, [&state](const AppleEvent& e, AppleEvent& r) { return GetTilt(state, e, r); });
    install('3dST', false, [&state, &device](const AppleEvent& e, AppleEvent&) { return SetTilt(state, device, e); });
    // This notice bypasses LogRequest, so its line holds only the event class and ID, with no
    // parameters.
    standin::ae::InstallHandler(kMenuSetsClass, kMenuSetsChanged, [&state](const AppleEvent&, AppleEvent&) -> OSErr {
        state.log.Add(FourCCText(kMenuSetsClass) + " " + FourCCText(kMenuSetsChanged));
        return noErr;
    });
}

}
