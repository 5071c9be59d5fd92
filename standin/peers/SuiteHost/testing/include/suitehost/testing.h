#pragma once
// The image editor's model set up inside a test process, so a plug-in's units run against it:
// a fresh model, the host's menu bar from its template, its windows, an empty clipboard, a
// registered plug-in and the virtual clock. Undone when the object goes.

#include "standin/suitehost/host.h"
#include "standin/toolkit/types.h"

#include <string>

namespace suitehost::testing {

class InProcessImageEditor {
public:
    explicit InProcessImageEditor(const std::string& pluginBundlePath = "/tmp/Probe.plugin");
    ~InProcessImageEditor();
    InProcessImageEditor(const InProcessImageEditor&) = delete;
    InProcessImageEditor& operator=(const InProcessImageEditor&) = delete;

    // What the host hands the plug-in's entry point.
    SPMessageData& Message() { return m_message; }
    // The menu item at a path of titles ("^Image^Rotate Canvas^90° CW"), or null.
    MenuRef MenuOf(const std::string& path, MenuItemIndex* outIndex) const
    {
        return standin::suitehost::MenuItemAt(path, outIndex);
    }

private:
    SPMessageData m_message {};
};

}
