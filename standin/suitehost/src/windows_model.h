#pragma once
// The image editor's windows, shared by its units (windows.cpp, fields.cpp, bar_layouts.cpp).

#include "standin/suitehost/host_windows.h"
#include "standin/toolkit.h"

namespace standin::suitehost::detail {

struct FieldEdit {
    ControlRef control = nullptr;
    std::string text;
    bool allSelected = false;
};

struct Windows {
    WindowRef document = nullptr;
    WindowRef bar = nullptr;
    WindowRef panel = nullptr;
    WindowRef dialog = nullptr;
    std::map<std::string, int> options;
    // What each field edits: "<tool>.<option>" or "brush.<property>".
    std::map<ControlRef, std::string> fieldKeys;
    std::vector<std::string> log;
    FieldEdit edit;
};

Windows& TheWindows();
// After a tool change: the bar gets the current tool's layout.
void RebuildOptionsBar();
// After the brush changed: the panel's fields and the bar's brush preview redraw.
void BrushChanged();

// fields.cpp: an 'upan' field in the window showing `value`, editing `key`.
ControlRef MakeField(WindowRef window, const BarControl& spec, const std::string& key, int value);
// Drops an edit in progress without committing it.
void EndEdit();

}
