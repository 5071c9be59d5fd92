#pragma once
// The commands that change items and text, built for the processor. Groups pass every change on
// to their descendants; a reference point stays where it is on the pasteboard.

#include "model_state.h"

namespace standin::pagelayout {

// The non-group items under `items`, in tree order.
std::vector<UID> Leaves(const LayoutData& layout, const std::vector<UID>& items);
std::vector<UID> ItemsOf(const UIDList& list);
int32 DocumentOf(const IDataBase* db);

CommandData MoveCommand(int32 doc, std::vector<UID> items, PMPoint delta);
// Relative factors: a frame's path grows, placed content's scale does.
CommandData ScaleCommand(int32 doc, std::vector<UID> items, PMPoint ref, PMReal xFactor, PMReal yFactor);
// To absolute scales: a frame (always 1.0) is scaled by them.
CommandData ScaleToCommand(int32 doc, std::vector<UID> items, PMPoint ref, PMReal xScale, PMReal yScale);
CommandData RotateCommand(int32 doc, std::vector<UID> items, PMPoint ref, PMReal angle);
CommandData ShearCommand(int32 doc, std::vector<UID> items, PMPoint ref, PMReal angle);
CommandData StrokeCommand(int32 doc, std::vector<UID> items, PMReal weight);

struct TextRange {
    UID story;
    int32 start;
    int32 end;
};
CommandData TextAttributeCommand(int32 doc, std::vector<TextRange> ranges, uint32 attrClass, PMReal value);

}
