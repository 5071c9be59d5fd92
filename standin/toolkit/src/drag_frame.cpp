/*
 * Serves a connection frame that describes a drag. It decodes the payload, builds a drag marked as
 * coming from another program, and queues the frame's mouse steps. It then runs TrackDrag and
 * replies with the result code in a frame of the same kind. The payload holds an item count, each
 * item as a type plus length-prefixed bytes, an end kind, a folder text, a step count, and
 * fixed-size steps; nothing may follow the steps. ServeDragFrame registers the handler for that
 * frame kind.
 */
#include "internal.h"

#include "standin/files.h"
#include "standin/process/socket.h"
#include "standin/toolkit/drag_frame.h"

#include <optional>
#include <string>

namespace standin::toolkit {

namespace {

// Each step has a 16-bit value at 0, the point's v and h at 2 and 4, and 32-bit values at 6, 10
// and 14.
constexpr std::size_t kStepSize = 18;

// A forward-only cursor over the payload; every read is bounds-checked and leaves the position
// unchanged when it fails.
class Reader {
public:
    explicit Reader(const Bytes& bytes) : mBytes(bytes) {}
    std::optional<UInt32> U32()
    {
        if (mAt + 4 > mBytes.size())
            return std::nullopt;
        const UInt32 value = GetU32(mBytes.data() + mAt);
        mAt += 4;
        return value;
    }
    std::optional<std::string> Text()
    {
        const auto length = U32();
        // The length is compared with the bytes remaining rather than added to the position, so a
        // huge length cannot overflow the check.
        if (!length || *length > mBytes.size() - mAt)
            return std::nullopt;
        std::string text(mBytes.begin() + long(mAt), mBytes.begin() + long(mAt + *length));
        mAt += *length;
        return text;
    }
    const UInt8* Take(std::size_t size)
    {
        // Compared the same way, so an oversized request returns null without moving the cursor.
        if (size > mBytes.size() - mAt)
            return nullptr;
        const UInt8* at = mBytes.data() + mAt;
        mAt += size;
        return at;
    }
    bool AtEnd() const { return mAt == mBytes.size(); }

private:
    const Bytes& mBytes;
    std::size_t mAt = 0;
};

// Resolves the path to an FSSpec and adds it as an 'hfs ' flavour with zero type, creator and
// flags. Any failure returns false.
bool AddFileItem(DragRef drag, DragItemRef item, const std::string& path)
{
    FSRef ref {};
    FSSpec spec {};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr
        || FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr)
        return false;
    const std::vector<UInt8> record = HFSFlavorBytes(0, 0, 0, spec);
    return AddDragItemFlavor(drag, item, 'hfs ', record.data(), Size(record.size()), 0) == noErr;
}

// Builds and tracks the drag the frame describes; paramErr for a frame that is not one.
OSErr Drag(const Bytes& payload)
{
    Reader reader(payload);
    const auto items = reader.U32();
    if (!items)
        return paramErr;
    DragRef drag = nullptr;
    NewDragFromAnotherProgram(&drag);
    // The drag is disposed of on every return, including malformed-frame exits and after tracking.
    struct Disposal {
        DragRef drag;
        ~Disposal() { DisposeDrag(drag); }
    } disposal { drag };
    for (UInt32 i = 0; i < *items; ++i) {
        const auto type = reader.U32();
        const auto bytes = reader.Text();
        if (!type || !bytes)
            return paramErr;
        // Item references run from 1 to the item count.
        const DragItemRef item = i + 1;
        if (*type == 'hfs ' ? !AddFileItem(drag, item, *bytes)
                            : AddDragItemFlavor(drag, item, *type, bytes->data(), Size(bytes->size()), 0) != noErr)
            return paramErr;
    }
    const auto end = reader.U32();
    const auto folder = reader.Text();
    const auto count = reader.U32();
    // The end kind must not exceed kDragEndsInFolder. At least two steps are needed, because the
    // first becomes the press and the rest are replayed.
    if (!end || !folder || !count || *end > kDragEndsInFolder || *count < 2)
        return paramErr;
    std::vector<MouseStep> steps;
    for (UInt32 i = 0; i < *count; ++i) {
        const UInt8* at = reader.Take(kStepSize);
        if (!at)
            return paramErr;
        MouseStep step { GetU16(at), Point { SInt16(GetU16(at + 2)), SInt16(GetU16(at + 4)) }, GetU32(at + 6) };
        // The second 32-bit value is milliseconds, so 1500 becomes 1.5. Bit 0 of the third sets
        // snapshot.
        step.after = double(GetU32(at + 10)) / 1000.0;
        step.snapshot = (GetU32(at + 14) & 1) != 0;
        steps.push_back(step);
    }
    if (!reader.AtEnd())
        return paramErr;
    if (*end != kDragEndsWhereStepsEnd) {
        // A 3 by 3 target is centred on the last step. For h 200 and v 100, the rectangle is top
        // 99, left 199, bottom 102, right 202, so half-open it covers 99 to 101 and 199 to 201.
        const Point last = steps.back().where;
        AddDesktopDropTarget({ Rect { SInt16(last.v - 1), SInt16(last.h - 1), SInt16(last.v + 2), SInt16(last.h + 2) },
            *end == kDragEndsOnTrash ? DesktopDropKind::trash : DesktopDropKind::folder, *folder });
    }
    EventRecord press {};
    press.what = 1;
    press.where = steps.front().where;
    press.modifiers = UInt16(steps.front().modifiers);
    // The remaining steps are queued before tracking begins.
    QueueMouseSteps(std::vector<MouseStep>(steps.begin() + 1, steps.end()));
    const OSErr tracked = TrackDrag(drag, &press, nullptr);
    // The temporary desktop target is removed once tracking returns.
    if (*end != kDragEndsWhereStepsEnd)
        ClearDesktopDropTargets();
    return tracked;
}

void ServeDrag(Connection& connection, const Frame& frame)
{
    Bytes payload;
    // The result, including paramErr for a malformed frame, is sign-extended and sent as 32 bits.
    PutU32(payload, UInt32(SInt32(Drag(frame.payload))));
    connection.Send({ kDragFrame, std::move(payload) });
}

}

void ServeDragFrame() { RegisterMessageKind(kDragFrame, ServeDrag); }

}
