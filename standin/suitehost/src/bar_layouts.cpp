/*
 * Supplies each image-editor tool's options-bar layout as a fixed table of pop-up buttons, radio
 * buttons and numeric fields, keyed by the tool's string ID. Small builders fill in each control's
 * kind, and LayoutOf looks the tool up in a table built once on first use. A tool not in the table
 * gets an empty layout. Each field carries its option name, minimum, maximum and initial value,
 * and the option clamps a typed number to that range.
 */
#include "windows_model.h"

namespace standin::suitehost {

namespace {

using Layout = std::vector<BarControl>;

// Popup and Radio leave the option empty and the range at zero, so neither counts as a field for a
// tool option.
BarControl Popup(const std::string& title, SInt16 left, SInt16 right) { return {'popb', title, left, right, {}}; }
BarControl Radio(const std::string& title, SInt16 left, SInt16 right) { return {'rdio', title, left, right, {}}; }
// A field has no title; its option name is what makes it a field for that option of the tool.
BarControl Field(const std::string& option, SInt16 left, SInt16 right, int minimum, int maximum, int initial)
{
    return {'upan', {}, left, right, option, minimum, maximum, initial};
}

// The brush preview takes x 70 to 150 of every bar, so no control sits there.
Layout PaintingBar()
{
    return {Popup("Mode:", 4, 64), Field("opacity", 160, 210, 1, 100, 100), Field("flow", 260, 310, 1, 100, 100)};
}

// The strength field takes the 50 pixels ending at `right`: ModeBar(320) puts it from 270 to 320.
Layout ModeBar(SInt16 right) { return {Popup("Mode:", 4, 64), Field("strength", right - 50, right, 1, 100, 50)}; }

// Which bar each tool has is the host's choice; together they give every kind of bar the plug-in tells apart.
const std::map<std::string, Layout>& Layouts()
{
    // Built on the first call and never changed afterwards; several tools share one layout, for
    // example the five that use PaintingBar.
    static const std::map<std::string, Layout> layouts {
        {"moveTool", {Field("autoSelect", 160, 190, 0, 1, 0)}},
        {"zoomTool", {Field("zoomPercent", 160, 194, 1, 3200, 100)}},
        {"paintbrushTool", PaintingBar()},
        {"cloneStampTool", PaintingBar()},
        {"patternStampTool", PaintingBar()},
        {"eraserTool", PaintingBar()},
        {"historyBrushTool", PaintingBar()},
        {"blurTool", ModeBar(320)},
        {"sharpenTool", ModeBar(320)},
        {"smudgeTool", ModeBar(320)},
        {"spongeTool", ModeBar(300)},
        {"magicEraserTool", ModeBar(360)},
        {"lassoTool", ModeBar(460)},
        {"dodgeTool", {Popup("Range:", 4, 64), Field("exposure", 250, 300, 1, 100, 50)}},
        {"burnInTool", {Popup("Range:", 4, 64), Field("exposure", 250, 300, 1, 100, 50)}},
        {"backgroundEraserTool", {Popup("Limits:", 4, 64), Field("tolerance", 250, 300, 0, 100, 50)}},
        {"pencilTool",
            {Popup("Mode:", 4, 64), Field("opacity", 160, 210, 1, 100, 100), Popup("Auto Erase", 220, 280),
                Field("jitter", 290, 330, 0, 100, 0), Field("fade", 340, 380, 0, 9999, 0)}},
        {"artHistoryBrushTool",
            {Field("opacity", 160, 210, 1, 100, 100), Popup("Style:", 220, 280), Field("area", 290, 340, 0, 500, 50),
                Field("tolerance", 350, 400, 0, 100, 0)}},
        {"colorReplacementTool",
            {Field("tolerance", 160, 200, 0, 100, 30), Field("opacity", 210, 250, 1, 100, 100),
                Field("spacing", 260, 300, 1, 1000, 25), Field("fade", 310, 350, 0, 9999, 0)}},
        {"gradientTool",
            {Popup("Mode:", 4, 64), Popup("Gradient:", 160, 220), Field("opacity", 230, 280, 1, 100, 100),
                Field("smoothness", 290, 340, 0, 100, 100)}},
        {"healingBrushTool", {Popup("Mode:", 4, 64), Radio("Sampled", 160, 230), Radio("Pattern", 240, 310)}},
        {"patchTool", {Popup("Mode:", 4, 64), Radio("Source", 160, 230), Radio("Destination", 240, 310)}},
        {"paintBucketTool",
            {Popup("Fill:", 4, 64), Popup("Mode:", 160, 220), Field("tolerance", 230, 280, 0, 255, 32)}},
        {"cropTool", {Field("width", 160, 220, 0, 30000, 0), Field("height", 240, 300, 0, 30000, 0)}},
        {"marqueeRectTool", {Field("feather", 160, 220, 0, 250, 0), Field("width", 340, 410, 0, 30000, 0)}},
        {"typeTool", {Popup("Font:", 4, 64), Popup("Style:", 160, 220), Popup("Size:", 230, 280)}},
    };
    return layouts;
}

}

const std::vector<BarControl>& LayoutOf(const std::string& toolStringID)
{
    // A static empty layout, so the reference returned for an unknown tool stays valid after the
    // call; unknown IDs get an empty bar, not an error.
    static const Layout none;
    auto found = Layouts().find(toolStringID);
    return found == Layouts().end() ? none : found->second;
}

}
