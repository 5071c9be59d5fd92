#pragma once
// The image editor's windows: a document window, the tool options bar (a floating window whose
// content is 31 pixels high, rebuilt from the current tool's layout), the brush panel (hidden;
// shown by a click on the bar's brush preview, x 70 to 150, hidden by a click elsewhere in the bar
// or by Escape) and a modal dialog. Their 'upan' fields take a click (all text selected, keyboard
// focus), Command-C (the text to the clipboard as plain text), Forward Delete, digits and Return
// (the option takes the number, clamped, and the field redraws). Main thread only.

#include "standin/toolkit/types.h"

#include <map>
#include <string>
#include <vector>

namespace standin::suitehost {

// A sub-control of an options bar; `left` and `right` in the bar's content, top 4, bottom 26.
// An 'upan' with an option name is a field for that option of the tool.
struct BarControl {
    OSType kind; // 'popb', 'upan', 'rdio'
    std::string title;
    SInt16 left;
    SInt16 right;
    std::string option;
    int minimum = 0;
    int maximum = 0;
    int initial = 0;
};

// Makes the windows (the options bar of the current tool, the brush panel hidden); none before.
void SetUpWindows();
// Disposes them all.
void TearDownWindows();

WindowRef DocumentWindow();
WindowRef OptionsBar();
WindowRef BrushPanel();
// The modal dialog while it is open, else null.
WindowRef Dialog();
void OpenDialog();
void CloseDialog();

// The bar hidden or shown, as the host's Window menu does; RemoveOptionsBar disposes it (no bar
// until the next tool change).
void SetOptionsBarShown(bool shown);
void RemoveOptionsBar();
// Tests build any bar: these controls replace the bar's, until the next tool change.
void SetOptionsBarLayout(const std::vector<BarControl>& controls);
const std::vector<BarControl>& LayoutOf(const std::string& toolStringID);

// Option values by "<tool string ID>.<option>".
const std::map<std::string, int>& Options();

// What happened to the windows, for tests: "panel shown", "panel hidden", "commit <option> <value>",
// "copy <text>".
const std::vector<std::string>& WindowLog();

}
