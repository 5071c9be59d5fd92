#pragma once

namespace standin {

// Blocks SIGTERM and SIGINT and answers a descriptor that turns readable when one arrives (-1 when
// none could be made), so a program's main loop can end normally on them.
int BlockTerminationSignals();

}
