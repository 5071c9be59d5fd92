/*
 * Hands the quit handler on to the Apple event layer.
 */
#include "quit.h"

#include <standin/ae/receive.h>

void InstallQuitEventHandler(std::function<void()> quit)
{
    standin::ae::InstallQuitHandler(std::move(quit));
}
