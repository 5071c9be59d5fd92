#pragma once
// The headless toolkit: windows, views and controls, menus, nibs, theme text, mouse tracking and
// the list control's basic object.

#include "standin/toolkit/databrowser.h"
#include "standin/toolkit/databrowser_picture.h"
#include "standin/toolkit/event_taps.h"
#include "standin/toolkit/focus.h"
#include "standin/toolkit/icon_regions.h"
#include "standin/toolkit/menubar.h"
#include "standin/toolkit/menus.h"
#include "standin/toolkit/mouse.h"
#include "standin/toolkit/nibs.h"
#include "standin/toolkit/remote.h"
#include "standin/toolkit/sheets.h"
#include "standin/toolkit/switches.h"
#include "standin/toolkit/theme.h"
#include "standin/toolkit/theme_brushes.h"
#include "standin/toolkit/theme_buttons.h"
#include "standin/toolkit/views.h"
#include "standin/toolkit/windows.h"
