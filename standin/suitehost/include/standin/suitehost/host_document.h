#pragma once
// The image editor's document view: the document window titled with its zoom ("<name> @ <zoom>%")
// and two scroll bars ('sbar', horizontal first) whose values are the view's position (range 0 to
// the thumb's travel: one pixel, one unit). A thumb drag scrolls; wheel events over the document
// area scroll or zoom by the host's zoom-with-scroll-wheel preference and answer handled only
// there; Command-= and Command-- zoom the front document by the host's steps up to 1600%. Every
// zoom or scroll redraws the image, drawn 10 pixels inside the document area. Main thread only; made with SetUpWindows.

#include "standin/toolkit/types.h"

#include <string>
#include <vector>

namespace standin::suitehost {

// The document area in global coordinates: the content less the scroll bars.
Rect DocumentArea();
// 1 horizontal, 2 vertical; null without a document window.
ControlRef DocumentScrollBar(int n);
// Takes the scroll bar away (as a document fitting its window has none); the view stays.
void RemoveDocumentScrollBar(int n);
double DocumentZoom();
void SetDocumentZoom(double percent);
// The document's name (UTF-8) at the head of its window's title; "Untitled-1" at first.
void SetDocumentName(const std::string& name);
// False: the title shows the zoom without "@" ("<name> (<zoom>%)").
void SetDocumentTitleWithAt(bool withAt);

// The host's own preference, and how its preferences file holds it.
enum class WheelPreferenceFile { on, off, keyMissing, keyAtEnd, noFile };
// Writes the file whole (or removes it) and sets the host's behaviour (on only for `on`); false
// when the file could not be written or removed (the behaviour is set all the same).
bool SetZoomWithScrollWheel(WheelPreferenceFile file);
bool ZoomWithScrollWheel();
// The host's settings folder and preferences file in the user's Preferences folder; until set (and
// again after the document view is torn down) the image editor's: "Adobe Photoshop CS2 Settings",
// "Adobe Photoshop CS2 Prefs.psp".
void SetPreferencesFileNames(const std::string& folder, const std::string& file);
// "<Preferences>/<folder>/<file>".
std::string PreferencesFilePath();

// The synthetic input the document view took: "down 400,300 TrLe", "dragged 401,300", "up …",
// "wheel 500,400 axis 1 delta -1 mods 2048 TrLe", "key = mods 256".
const std::vector<std::string>& DocumentEvents();
void ClearDocumentEvents();

}
