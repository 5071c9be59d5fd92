#include "Program.h"

// Exported by the core library as well; a launcher's own main takes precedence at load.
extern "C" int main(int, char**)
{
    return run();
}
