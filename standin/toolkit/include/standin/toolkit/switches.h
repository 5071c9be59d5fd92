#pragma once
// The user's situation changing under the running processes (ours: tests and scripts play the user
// bringing another application to the front and fast user switching). Each change is told to every
// registered process of this user by a frame on its process socket, without a reply; a process that
// serves the toolkit's frames (ServeOverProcessSocket) turns it into a Carbon event on its
// application target, on its main loop:
//   'Wfrt' old (U32), new (U32) front pids
//                        -> ('appl', 2) deactivated in the old front process, ('appl', 1)
//                           activated in the new one, then ('appl', 7) front application
//                           switched everywhere (an empty payload gives only the last)
//   'Wses' kind (U32)    -> the session dictionary's on-console state follows (10: on the console,
//                           11: off it), then ('macs', kind)

#include "standin/core.h"

#include <sys/types.h>

namespace standin::toolkit {

inline constexpr FourCharCode kFrontSwitchedFrame = 'Wfrt';
inline constexpr FourCharCode kUserSessionFrame = 'Wses';

// Makes `pid` the front process (the runtime folder's front record) and tells every registered
// process; how many were told. Throws RuntimeDirError or std::system_error when the record cannot
// be written.
int MakeFrontProcess(pid_t pid);
// Fast user switching: `active` false moves this user's session to the background ('macs' 11),
// true brings it back ('macs' 10); how many processes were told.
int SwitchUserSession(bool active);

// What a process does on those frames (also callable directly, on the main thread).
void FrontApplicationSwitched(pid_t previousFront = 0, pid_t newFront = 0);
void UserSessionSwitched(UInt32 kind);

}
