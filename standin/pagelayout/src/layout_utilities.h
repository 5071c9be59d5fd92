#pragma once
// The utility interfaces and the abstract selection of the layout model.

#include "model_state.h"

namespace standin::pagelayout {

void AddLayoutUtilities(Boss& utilities);
// The selection utilities and the abstract selection's suites.
void AddSelectionUtilities(Boss& utilities);

}
