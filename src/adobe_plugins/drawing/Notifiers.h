#pragma once
// The host's selection-changed notifier keeps the value window on the current selection.

#include "standin/suitehost/drawing_suites.h"

SPErr addNotifiers(SPMessageData* message);
SPErr goNotifier(AINotifierMessage* message);
