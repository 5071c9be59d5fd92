#pragma once
// An alert through the host's dialog suite.

#include "standin/suitehost/suites.h"

namespace trl {
// Shows `text` through the "ADM Basic Suite" of the basic suite kept at start-up: the result of
// releasing the suite, or the acquisition's error (then nothing is shown).
SPErr Alert(const char* text);
}
