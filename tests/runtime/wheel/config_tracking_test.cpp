#include "EditingFixture.h"
