#include "pref_pane_host/host_process.h"

namespace pref_pane_host::testing {

InProcessHost::InProcessHost()
{
    TouchStandinState();
    standin::Clock::UseVirtual(true);
    m_host = std::make_unique<Host>();
}

InProcessHost::~InProcessHost()
{
    m_host.reset();
    standin::Clock::UseVirtual(false);
}

}
