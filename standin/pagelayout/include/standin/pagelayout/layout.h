#pragma once
// The layout model seen from tests and the host program's control frames: spreads on one
// pasteboard with their pages, page items in a tree under each spread, text stories threaded
// through text frames, each layout window's selection, and the commands processed.
//
// Geometry: an item's path is a box in its inner coordinates; its inner-to-pasteboard matrix is
// translation x rotation x shear x scale. Frames (graphic and text frames, splines, groups) keep
// any scaling in their path, so their scales read 1.0; placed content keeps its scale factors.
// Stroke bounds add half the stroke weight on every side. A spread's pages and items are given in
// pasteboard coordinates; only the spread's own box is inner, placed by its matrix.
//
// Text: a story is a run of characters, each with the eight real-number attributes below; its
// frames hold consecutive ranges of it (each up to its capacity); every frame is composed into
// lines of the story's line length, and a line's leading is the leading of its first character
// (auto leading, -1, is 1.2 x its point size).

#include "standin/pagelayout/ids.h"

#include <optional>
#include <string>
#include <vector>

class IPMUnknown;
struct ImplementationEntry;

namespace standin::pagelayout {

class Boss;

enum class ItemKind { GraphicFrame, TextFrame, Spline, Group, PlacedContent, TextOnPath };

struct ItemSpec {
    ItemKind kind = ItemKind::GraphicFrame;
    PMRect path { 0, 0, 100, 100 };
    PMPoint translation;
    PMReal rotation = 0;
    PMReal shear = 0;
    PMReal xScale = 1;
    PMReal yScale = 1;
    PMReal stroke = 1;
    bool anchored = false;
};

// An item as the model holds it; `path` is its box in inner coordinates (a frame's scaling is in it).
struct ItemState : ItemSpec {
    UID uid = kInvalidUID;
    UID spread = kInvalidUID;
    UID parent = kInvalidUID;
    PMRect bounds; // path box on the pasteboard, without stroke
};

// Text attribute classes.
inline constexpr uint32 kPointSizeAttr = 0x1B03;
inline constexpr uint32 kXGlyphScaleAttr = 0x1B06;
inline constexpr uint32 kTrackingAttr = 0x1B0B;
inline constexpr uint32 kBaselineShiftAttr = 0x1B10;
inline constexpr uint32 kYGlyphScaleAttr = 0x1B15;
inline constexpr uint32 kLeadingAttr = 0x1B1B;
inline constexpr uint32 kWordSpaceAttr = 0x1B2D;
inline constexpr uint32 kSkewAttr = 0x1B4B;
inline constexpr PMReal kAutoLeading = -1;

struct TextRun {
    int32 start;
    int32 length;
    // In the order of the classes above: point size 12, X scale 1, tracking 0 (ems), baseline
    // shift 0, Y scale 1, leading auto, word space 1, skew 0 by default.
    std::vector<PMReal> values;
};

enum class CommandKind { Move, Scale, Rotate, Shear, StrokeWeight, TextAttribute };
const char* CommandKindName(CommandKind kind);

struct CommandRecord {
    std::string name;
    std::string arguments;
    int32 sequence; // 0 outside any sequence
    int32 mode;     // the sequence's mode when the command ran, 0 without one
    ErrorCode status;
};

struct SpreadState {
    UID uid;
    PMRect inner;
    PMMatrix innerToPasteboard;
    std::vector<PMRect> pages;
};

// The concrete selection that is active: layout with page items selected, text with a text
// focus, the defaults otherwise.
enum class ConcreteSelection { Layout, Text, Defaults };

struct Selection {
    std::vector<UID> items;
    UID story = kInvalidUID; // a text selection when set
    int32 start = -1;
    int32 end = -1;
};

class Layout {
public:
    // Spreads and pages of a document; pages in pasteboard coordinates.
    static UID AddSpread(int32 doc, const PMRect& inner, const PMMatrix& innerToPasteboard);
    static UID AddPage(int32 doc, UID spread, const PMRect& bounds);
    static std::vector<SpreadState> Spreads(int32 doc);
    // An item under a spread or a group; kInvalidUID when the parent is neither.
    static UID AddItem(int32 doc, UID parent, const ItemSpec& spec);
    static UID AddGroup(int32 doc, UID parent);
    static std::optional<ItemState> Item(int32 doc, UID item);
    static std::vector<ItemState> Items(int32 doc);

    // A story of `length` characters with default attributes, composed in lines of `lineLength`.
    static UID AddStory(int32 doc, int32 length, int32 lineLength = 40);
    // Appends a text frame to the story's thread, holding up to `capacity` characters.
    // Text frames and text on a path take part in threads.
    static bool Thread(int32 doc, UID story, UID textFrame, int32 capacity);
    // Text on a path runs along `spline`, its main spline item.
    static bool PutOnPath(int32 doc, UID textOnPath, UID spline);
    static bool SetTextAttribute(int32 doc, UID story, int32 start, int32 end, uint32 attrClass, PMReal value);
    static std::vector<TextRun> TextRuns(int32 doc, UID story);
    static std::vector<UID> Stories(int32 doc);

    // The selection of window `number` (1-based) of a document; the front window's is the
    // active selection.
    static bool SelectItems(int32 doc, int32 number, const std::vector<UID>& items);
    static bool SelectText(int32 doc, int32 number, UID story, int32 start, int32 end);
    static std::optional<Selection> SelectionOf(int32 doc, int32 number);

    // The abstract selection's boss, where a test may add a suite of its own.
    static Boss* SelectionBoss();
    static void AddSelectionSuite(PMIID iid, IPMUnknown* implementation, void (*destroy)(IPMUnknown*));
    // Creates `entry` under `iid` on every concrete selection of `kind`, now and later, as the
    // plug-in's declarations ask; an extension (ISelectionExtension) hears of the changes of its
    // selection while it is active. Selecting items or text in the front window tells the
    // active selection's extensions; so does every command, undo and redo.
    static void AddConcreteImplementation(ConcreteSelection kind, PMIID iid, const ImplementationEntry& entry,
        bool extension);
    // Lists one more suite for `iid` after the active one (on a boss of its own).
    static void ListExtraSuite(PMIID iid, const ImplementationEntry& entry);
    // Of the front document; Defaults without one.
    static ConcreteSelection ActiveConcreteSelection();
    // The broadcast data of the last notification: its interface IDs in order.
    static std::vector<uint32> LastBroadcast();

    // Commands of that kind answer `code` instead of being applied (kSuccess: applied again).
    static void RefuseCommands(CommandKind kind, ErrorCode code);
    static std::vector<CommandRecord> Commands();
    // Undo or redo of the last sequence; false when there is none.
    static bool Undo();
    static bool Redo();
    // The bare move command of the items, as the processor runs it.
    static ErrorCode Move(int32 doc, const std::vector<UID>& items, PMPoint delta);
};

}
