#pragma once
// What the host handed the plug-in at start-up; every suite is acquired through `trlSBasic`.

#include "standin/suitehost/suites.h"

extern SPBasicSuite* trlSBasic;
extern SPPluginRef gPluginRef;
