/*
 * Holds a URL-scheme test for slot references, and a maker of plain menu sets that refuses a name
 * a living set already holds.
 */
#include "menus/ModelFactories.h"

#include "menus/seams/Text.h"

#include <cwctype>

namespace orbimenu {

bool HasURLScheme(const PPx::CFString& text)
{
    const std::wstring reference = WideText(text.Get());
    const std::size_t colon = reference.find(L':');
    // The text needs a letter-led scheme before its first colon: "mailto:x" passes, while ":x", "a
    // b:x" and text with no colon fail.
    if (colon == 0 || colon == std::wstring::npos)
        return false;
    if (!std::iswalpha(wint_t(reference[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        wchar_t c = reference[i];
        if (!(std::iswalnum(wint_t(c)) || c == L'+' || c == L'-' || c == L'.'))
            return false;
    }
    return true;
}

orbimenuMenuSet* MakePlainMenuSet(const PPx::CFString& setName, const PPx::CFString& alias)
{
    setName.UseRef();
    if (orbimenuMenuSet::sMenuSetNames().count(setName) != 0)
        return nullptr;
    return new orbimenuMenuSet(setName, alias);
}

}
