#pragma once
// The dump's favourites line: the Booleans archived under "TrelvoFavsDefaultsKey" in the host's
// preferences file, as the configuration window writes them.

#include <string>

namespace page_layout_host {

// "favourites 1 0 1 ...\n", "favourites none\n" without the key, "favourites unreadable\n" for
// anything that is not an archived array of Booleans.
std::string DumpFavourites();

}
