// Feeds any request of up to 1023 bytes to the page-layout plug-in's command parser, as its server
// hands it over (NUL-terminated), against the host model in this process: a document with a
// selected frame, the host's menu bar and a tool box. The model records every effect; the initial
// values meant for the core are recorded, not sent. The answer must be one of the protocol's codes.

#include "CorvantCommands.h"
#include "SocketsLite.h"

#include "standin/pagelayout.h"
#include "standin/pagelayout/host_ui.h"
#include "standin/pagelayout/layout.h"
#include "standin/pagelayout/model.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using standin::pagelayout::Layout;
using standin::pagelayout::Model;

void BuildDocument()
{
    Model::Reset();
    standin::pagelayout::HostUI::InstallMenuBar();
    const int32 doc = Model::NewDocument();
    const UID spread = Layout::AddSpread(doc, { -612, -396, 612, 396 }, { 1, 0, 0, 1, 1000, 0 });
    Layout::AddPage(doc, spread, { 388, -396, 1000, 396 });
    standin::pagelayout::ItemSpec spec;
    spec.kind = standin::pagelayout::ItemKind::GraphicFrame;
    spec.path = { 0, 0, 100, 50 };
    spec.translation = { 500, 0 };
    Layout::SelectItems(doc, 1, { Layout::AddItem(doc, spread, spec) });
}

}

CFSocketError qvx::SocketSend(const char* text, int port, const char*)
{
    if (port != 5539 || !text || std::strncmp(text, "<set_initial_value>", 19) != 0)
        std::abort();
    return kCFSocketSuccess;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool built = (BuildDocument(), true);
    (void)built;
    if (size > 1023)
        return 0;
    std::vector<unsigned char> request(data, data + size);
    request.push_back(0);
    Model::Mark();
    const int answer = WPICallback(request.data());
    if (answer != 0 && answer != 2 && answer != 3 && answer != 4)
        std::abort();
    // Bounded work: one request is at most a few host operations and two forced menu updates.
    if (Model::EffectsSinceMark().size() > 64)
        std::abort();
    return 0;
}
