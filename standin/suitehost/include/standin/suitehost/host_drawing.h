#pragma once
// The drawing application's model (with UseHostModel(HostModel::drawing)): its suites
// (drawing_suites.h), tools by name, art objects with bounds (y grows upward), opacity and
// selected and fully-selected flags, notifiers called on every selection change, and a document
// window whose view follows its scroll bars. Main thread only.

#include "standin/suitehost/drawing_suites.h"
#include "standin/toolkit/types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standin::suitehost {

// The suite the drawing model offers for "<name> v<version>", or null.
const void* DrawingSuite(const std::string& key);
// Back to no art, no selection, no current tool, no notifiers; the document window gone.
void ResetDrawingModel();

// --- Tools ---
const std::vector<std::string>& DrawingToolNames();
// The current tool's name; empty before one was made current.
std::string CurrentDrawingTool();

// --- Art ---
struct ArtState {
    AIRealRect bounds;
    AIReal opacity; // 0 to 1
    bool selected;
    bool fullySelected;
};
// A new unselected object, opacity 1; its index.
int AddArt(const AIRealRect& bounds);
const std::vector<ArtState>& Art();
// Exactly these objects become selected (fully selected as well unless `partly`); the notifiers
// of the selection-changed type are called.
void SelectArt(const std::vector<int>& indices, bool partly = false);
void SetFullySelected(int index, bool fully);
// Memory blocks handed out and not yet disposed.
int OutstandingMemoryBlocks();
// When the host last transformed an object (CLOCK_MONOTONIC, nanoseconds); 0 before any.
std::uint64_t LastTransformTime();
int RedrawCount();

// --- Notifiers ---
struct NotifierRegistration {
    SPPluginRef plugin;
    std::string name;
    std::string type;
};
const std::vector<NotifierRegistration>& NotifierRegistrations();
// How the host calls a plug-in's entry (the host program's loader, or a test).
using PluginCaller = std::function<SPErr(SPPluginRef, const char* caller, const char* selector, void* message)>;
void SetPluginCaller(PluginCaller caller);
// "<notifier name> <type> <result>", one line per call.
const std::vector<std::string>& NotifierCalls();

// --- Document window ---
// The document window with two scroll bars (horizontal first; range 0 to the thumb's travel).
// The view takes a scroll bar's value when a press on its thumb (or one carrying the bar as
// 'ctrl') is released; Option-wheel zooms, Command-wheel scrolls horizontally and the plain
// wheel vertically, handled only over the document area; every change redraws the document area.
void SetUpDrawingWindow();
WindowRef DrawingWindow();
ControlRef DrawingScrollBar(int n);
Rect DrawingDocumentArea();
// The view's position along each axis, and its zoom in wheel steps (positive: in).
SInt32 DrawingViewPosition(int n);
int DrawingZoomSteps();
// What the window took: "down 400,300 ctrl TXmD", "up …", "dragged …",
// "wheel 500,400 axis 1 delta -1 mods 2048 TXmD".
const std::vector<std::string>& DrawingEvents();
void ClearDrawingEvents();

}
