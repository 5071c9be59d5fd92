#pragma once
// The command protocol's request texts: "<kind>=<argument>", a dynamic begin's argument "<tool>,<attribute>".

#include "standin/cf.h"

extern const CFStringRef kCorvantCommandSeparatorCF;
extern const CFStringRef kCorvantCommandParamSeparatorCF;
extern const CFStringRef kCorvantCommandKindMenuCF;
extern const CFStringRef kCorvantCommandKindToolCF;
extern const CFStringRef kCorvantCommandKindDynBeginCF;
extern const CFStringRef kCorvantCommandKindDynChangeCF;
extern const CFStringRef kCorvantCommandKindDynEndCF;
extern const CFStringRef kCorvantDynCmdEndAbortCF;

// Performs one request of the core (a NUL-terminated text) on the host's main loop and answers the
// reply's code: 0 done, 2 not decodable or no such menu action, 3 menu item disabled or no action
// manager, 4 failed.
int WPICallback(unsigned char* request);
