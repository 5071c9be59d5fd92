#pragma once
// The commands the core sends the drawing plug-in's command server: "Menu=<path>" presses a menu
// item of the host, "Tool=<name>" makes a tool current; kinds are compared without regard to case.

#include "standin/cf.h"
#include "standin/suitehost/drawing_suites.h"

extern const CFStringRef kCorvantCommandSeparatorCF;
extern const CFStringRef kCorvantCommandKindMenuCF;
extern const CFStringRef kCorvantCommandKindToolCF;
extern const CFStringRef kCorvantCommandKindDynBeginCF;
extern const CFStringRef kCorvantCommandKindDynChangeCF;
extern const CFStringRef kCorvantCommandKindDynEndCF;
extern const CFStringRef kCorvantCommandKindDynInitValueCF;
extern const CFStringRef kCorvantDynCmdEndAbortCF;
extern const CFStringRef kCorvantCommandParamSeparatorCF;

// The command protocol's codes: 0 done, 2 not decodable, 4 failed.
int WPICallback(unsigned char* request);
AIErr SelectIllustratorTool(const char* name);
