#pragma once
// The page-layout host's plug-in interface.

#include "standin/pagelayout/boss.h"
#include "standin/pagelayout/commands.h"
#include "standin/pagelayout/documents.h"
#include "standin/pagelayout/ids.h"
#include "standin/pagelayout/layout_view.h"
#include "standin/pagelayout/notifications.h"
#include "standin/pagelayout/object_model.h"
#include "standin/pagelayout/page_items.h"
#include "standin/pagelayout/plugin.h"
#include "standin/pagelayout/pmstring.h"
#include "standin/pagelayout/sdk_file_helper.h"
#include "standin/pagelayout/selection_suites.h"
#include "standin/pagelayout/tools.h"
#include "standin/pagelayout/utilities.h"
