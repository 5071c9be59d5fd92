#include "QvxUtils.h"

// On its own in the archive: a deliverable that names itself defines kOurProductName in its own
// objects, and then this one is never linked in.
const char* const kOurProductName = "Trelvo";
