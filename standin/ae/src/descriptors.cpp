/*
 * Implements descriptors, Apple events and descriptor lists over one storage type. Plain
 * descriptors keep their bytes in the storage; Apple events keep an EventData holding class, ID,
 * addresses and keyword parameters. Each create call allocates the storage and hands its ownership
 * to the descriptor, and AEDisposeDesc frees it. Parameter, attribute and list reads share
 * CopyOut, which checks the requested type, copies as much as fits and reports the full size.
 * Lists are flat byte sequences that ItemsOf parses again on every call.
 */
#include "event_data.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace standin::ae {

EventData* EventOf(const AEDesc* desc)
{
    // Only a typeAppleEvent descriptor with storage carries an event. Any other descriptor,
    // including a list, gives null, which every caller reports as errAENotAEDesc.
    if (!desc || desc->descriptorType != typeAppleEvent || !desc->dataHandle)
        return nullptr;
    return desc->dataHandle->event.get();
}

void MakeEventDesc(EventData event, AppleEvent* result)
{
    auto storage = std::make_unique<OpaqueAEDataStorageType>();
    storage->event = std::make_unique<EventData>(std::move(event));
    result->descriptorType = typeAppleEvent;
    result->dataHandle = storage.release(); // owned by the descriptor until AEDisposeDesc
}

const Param* EventData::Find(AEKeyword keyword) const
{
    auto it = std::find_if(params.begin(), params.end(), [&](const Param& p) { return p.keyword == keyword; });
    return it == params.end() ? nullptr : &*it;
}

void EventData::Put(AEKeyword keyword, DescType type, Bytes bytes)
{
    // A keyword already present is overwritten in place and keeps its position; a new one goes at
    // the end. So each keyword appears at most once, and Find's first match is the only one.
    for (auto& param : params) {
        if (param.keyword == keyword) {
            param.type = type;
            param.bytes = std::move(bytes);
            return;
        }
    }
    params.push_back({ keyword, type, std::move(bytes) });
}

}

using namespace standin::ae;

OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result)
{
    // A zero size may come with a null data pointer and makes an empty descriptor.
    if (!result || size < 0 || (size > 0 && !data))
        return paramErr;
    auto storage = std::make_unique<OpaqueAEDataStorageType>();
    const auto* bytes = static_cast<const UInt8*>(data);
    if (size > 0)
        storage->bytes.assign(bytes, bytes + size);
    result->descriptorType = type;
    result->dataHandle = storage.release(); // owned by the descriptor until AEDisposeDesc
    return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc)
{
    if (!desc)
        return paramErr;
    // The storage is deleted when owned leaves scope, and a null handle deletes nothing. The
    // descriptor is reset to typeNull, so disposing it a second time frees nothing.
    std::unique_ptr<OpaqueAEDataStorageType> owned(desc->dataHandle);
    desc->descriptorType = typeNull;
    desc->dataHandle = nullptr;
    return noErr;
}

Size AEGetDescDataSize(const AEDesc* desc)
{
    // An Apple event's storage holds no bytes of its own, so its size is 0 and AEGetDescData
    // refuses it.
    if (!desc || !desc->dataHandle || desc->dataHandle->event)
        return 0;
    return Size(desc->dataHandle->bytes.size());
}

OSErr AEGetDescData(const AEDesc* desc, void* data, Size maximumSize)
{
    if (!desc || !data || maximumSize < 0)
        return paramErr;
    if (!desc->dataHandle || desc->dataHandle->event)
        return errAEWrongDataType;
    const auto& bytes = desc->dataHandle->bytes;
    // A buffer shorter than the data receives only its first maximumSize bytes; the full length
    // comes from AEGetDescDataSize.
    std::memcpy(data, bytes.data(), std::min<std::size_t>(bytes.size(), std::size_t(maximumSize)));
    return noErr;
}

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result)
{
    if (!result)
        return paramErr;
    // The result is cleared first, so on any error the caller holds a null descriptor that
    // AEDisposeDesc handles.
    result->descriptorType = typeNull;
    result->dataHandle = nullptr;
    if (!target || target->descriptorType != typeProcessSerialNumber || !target->dataHandle
        || target->dataHandle->bytes.size() != 8)
        return errAEWrongDataType;
    // The counter is shared by every call in the process: automatic return IDs run 1, 2, 3 and so
    // on, whatever the target.
    static std::atomic<SInt16> next_return_id { 1 };
    EventData event;
    event.event_class = eventClass;
    event.event_id = eventID;
    event.return_id = returnID == kAutoGenerateReturnID ? next_return_id++ : returnID;
    event.transaction_id = transactionID;
    // The serial number is kept in this process's memory layout, as the caller passed it.
    std::memcpy(&event.target, target->dataHandle->bytes.data(), 8);
    MakeEventDesc(std::move(event), result);
    return noErr;
}

OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size)
{
    EventData* data_of_event = EventOf(event);
    if (!data_of_event)
        return errAENotAEDesc;
    // The event is checked before the arguments, so a bad descriptor reports errAENotAEDesc even
    // when the data is bad too.
    if (size < 0 || (size > 0 && !data))
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(data);
    data_of_event->Put(keyword, type, size > 0 ? standin::Bytes(bytes, bytes + size) : standin::Bytes());
    return noErr;
}

namespace {

OSErr CopyOut(DescType stored_type, const UInt8* bytes, std::size_t length, DescType desiredType,
              DescType* actualType, void* data, Size maximumSize, Size* actualSize)
{
    // The type is checked before the buffer, so a type mismatch reports errAECoercionFail whatever
    // buffer was passed.
    if (desiredType != typeWildCard && desiredType != stored_type)
        return errAECoercionFail;
    if (maximumSize < 0 || (maximumSize > 0 && !data))
        return paramErr;
    if (actualType)
        *actualType = stored_type;
    // actualSize gets the stored length, not the count copied. An 8-byte value read with
    // maximumSize 4 copies 4 bytes and reports 8. maximumSize 0 with null data only returns the
    // type and size.
    if (actualSize)
        *actualSize = Size(length);
    if (length > 0 && maximumSize > 0)
        std::memcpy(data, bytes, std::min<std::size_t>(length, std::size_t(maximumSize)));
    return noErr;
}

}

OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                    void* data, Size maximumSize, Size* actualSize)
{
    const EventData* data_of_event = EventOf(event);
    if (!data_of_event)
        return errAENotAEDesc;
    const Param* param = data_of_event->Find(keyword);
    if (!param)
        return errAEDescNotFound;
    return CopyOut(param->type, param->bytes.data(), param->bytes.size(), desiredType, actualType, data,
                   maximumSize, actualSize);
}

OSErr AESizeOfParam(const AppleEvent* event, AEKeyword keyword, DescType* type, Size* size)
{
    const EventData* data_of_event = EventOf(event);
    if (!data_of_event)
        return errAENotAEDesc;
    const Param* param = data_of_event->Find(keyword);
    if (!param)
        return errAEDescNotFound;
    if (type)
        *type = param->type;
    if (size)
        *size = Size(param->bytes.size());
    return noErr;
}

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                        void* data, Size maximumSize, Size* actualSize)
{
    const EventData* e = EventOf(event);
    if (!e)
        return errAENotAEDesc;
    // Attributes are copied from the event's fields as they lie in memory, so their byte order is
    // the host's. Eight bytes fit the largest attribute, a process serial number.
    UInt8 bytes[8];
    switch (keyword) {
    case keyEventClassAttr:
        std::memcpy(bytes, &e->event_class, 4);
        return CopyOut(typeType, bytes, 4, desiredType, actualType, data, maximumSize, actualSize);
    case keyEventIDAttr:
        std::memcpy(bytes, &e->event_id, 4);
        return CopyOut(typeType, bytes, 4, desiredType, actualType, data, maximumSize, actualSize);
    case keyAddressAttr:
        std::memcpy(bytes, &e->target, 8);
        return CopyOut(typeProcessSerialNumber, bytes, 8, desiredType, actualType, data, maximumSize, actualSize);
    case keyOriginalAddressAttr:
        std::memcpy(bytes, &e->sender, 8);
        return CopyOut(typeProcessSerialNumber, bytes, 8, desiredType, actualType, data, maximumSize, actualSize);
    default:
        return errAEDescNotFound;
    }
}

namespace {

// A list's items lie in its bytes one after another: type, length (both U32) and the data.
struct ListItem {
    DescType type;
    std::size_t offset;
    std::size_t length;
};

std::vector<ListItem> ItemsOf(const AEDescList* list)
{
    std::vector<ListItem> items;
    const auto& bytes = list->dataHandle->bytes;
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        // Each item is an 8-byte header followed by its data. A 2-byte item at 0 has its data at
        // offset 8, and the next item starts at 10 with its data at 18. A header or data running
        // past the end is dropped, together with everything after it.
        const std::size_t length = standin::GetU32(bytes.data() + at + 4);
        if (at + 8 + length > bytes.size())
            break;
        items.push_back({ standin::GetU32(bytes.data() + at), at + 8, length });
        at += 8 + length;
    }
    return items;
}

bool IsList(const AEDescList* list)
{
    return list && list->descriptorType == typeAEList && list->dataHandle && !list->dataHandle->event;
}

}

OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* resultList)
{
    // The factoring arguments are ignored, and records are refused with paramErr.
    if (!resultList || isRecord)
        return paramErr;
    return AECreateDesc(typeAEList, nullptr, 0, resultList);
}

OSErr AECountItems(const AEDescList* list, long* count)
{
    if (!count)
        return paramErr;
    if (!IsList(list))
        return errAEWrongDataType;
    *count = long(ItemsOf(list).size());
    return noErr;
}

OSErr AEPutPtr(AEDescList* list, long index, DescType type, const void* data, Size size)
{
    if (!IsList(list))
        return errAEWrongDataType;
    if (size < 0 || (size > 0 && !data))
        return paramErr;
    const auto items = ItemsOf(list);
    // Valid indexes run from 0 to count+1. With three items, 0 or 4 appends, 1 to 3 replaces that
    // item, and anything else gives errAEIllegalIndex.
    if (index < 0 || index > long(items.size()) + 1)
        return errAEIllegalIndex;
    standin::Bytes item;
    standin::PutU32(item, type);
    standin::PutU32(item, UInt32(size));
    const auto* bytes = static_cast<const UInt8*>(data);
    if (size > 0)
        item.insert(item.end(), bytes, bytes + size);
    auto& stored = list->dataHandle->bytes;
    if (index == 0 || index == long(items.size()) + 1) {
        stored.insert(stored.end(), item.begin(), item.end());
    } else {
        const ListItem& old = items[std::size_t(index - 1)];
        // offset points at the data, so offset-8 is the item's header. The old header and data are
        // erased and the new item goes in at the same place, which shifts later items by the
        // difference in size.
        const auto first = stored.begin() + long(old.offset - 8);
        stored.erase(first, first + long(old.length + 8));
        stored.insert(stored.begin() + long(old.offset - 8), item.begin(), item.end());
    }
    return noErr;
}

OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* actualType,
                  void* data, Size maximumSize, Size* actualSize)
{
    if (!IsList(list))
        return errAEWrongDataType;
    const auto items = ItemsOf(list);
    if (index < 1 || index > long(items.size()))
        return errAEIllegalIndex;
    const ListItem& item = items[std::size_t(index - 1)];
    // List items carry no keyword, so typeWildCard is reported in its place.
    if (keyword)
        *keyword = typeWildCard;
    return CopyOut(item.type, list->dataHandle->bytes.data() + item.offset, item.length, desiredType, actualType,
                   data, maximumSize, actualSize);
}
