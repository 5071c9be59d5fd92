#pragma once
// The application framework's event, timer and view classes, over the toolkit stand-in.

#include "standin/ppxui/event_doers.h"
#include "standin/ppxui/sheet_alert.h"
#include "standin/ppxui/sys_event.h"
#include "standin/ppxui/timer.h"
#include "standin/ppxui/view.h"
