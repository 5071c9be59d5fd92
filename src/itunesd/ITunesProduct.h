#pragma once
// The helper's own name, the first field of its diagnostic lines. It lives in the program's
// namespace: the shared units it links keep the system's product name for theirs.

namespace itunesd {

inline constexpr const char* kOurProductName = "Trelvo iTunes Helper";

}
