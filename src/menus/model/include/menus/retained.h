#pragma once
// The model's use count lives with the shared utilities, so the list rows can rest on it too.

#include "trl/retained.h"
