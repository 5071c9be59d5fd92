#pragma once
// The text type of display names in the model. The platform string wrapper takes its place once
// the model's callers speak it; until then names are wide strings, as the files hold them.

#include <string>

namespace orbimenu {
using ItemName = std::wstring;
}
