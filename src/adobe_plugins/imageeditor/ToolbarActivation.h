#pragma once
// Tool selection and action playing as the host's action events.

#include "standin/suitehost/suites.h"

// The tool the user or the plug-in selected last; 0 until known.
extern DescriptorClassID selectedToolClass;

SPErr PlayeventSelectTool(const char* toolStringID);
// 0 done, 1 another action is playing, 4 failed.
int PlayeventPlayAction(const char* set, const char* action);
