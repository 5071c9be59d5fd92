#pragma once
// The drawing application's model set up inside a test process, so the drawing plug-in's units run
// against it: a fresh model with the drawing suites, the host's menu bar from its template, its
// document window (front, user focus), a registered plug-in and the virtual clock. Undone when the
// object goes.

#include "standin/suitehost/host.h"
#include "standin/suitehost/host_drawing.h"

#include <string>

namespace suitehost::testing {

class InProcessDrawing {
public:
    explicit InProcessDrawing(const std::string& pluginBundlePath = "/tmp/Probe.aip");
    ~InProcessDrawing();
    InProcessDrawing(const InProcessDrawing&) = delete;
    InProcessDrawing& operator=(const InProcessDrawing&) = delete;

    SPMessageData& Message() { return m_message; }

private:
    SPMessageData m_message {};
};

}
