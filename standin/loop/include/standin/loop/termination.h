#pragma once

namespace standin {

// Blocks SIGTERM and SIGINT and answers a descriptor that turns readable when one arrives (-1 when
// none could be made), so a program's main loop can end normally on them.
int BlockTerminationSignals();

class RunLoop;

// The stand-in programs' start: prints "ready" (what their parents wait for), then runs `loop` until
// it is stopped or a termination signal arrives on `signals` (from BlockTerminationSignals; -1: none).
void RunUntilTerminated(RunLoop& loop, int signals);

}
