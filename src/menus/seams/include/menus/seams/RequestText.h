#pragma once
// Request texts for the command protocol, as the model and the value relay send them.

#include "QvxUtils.h"
#include "menus/seams/Text.h"

#include <string>

namespace orbimenu {

// A request's text as UTF-8, the form every peer of the command protocol decodes: a name outside
// ASCII reaches the target whole.
inline std::string RequestBytes(const std::wstring& text)
{
    return qvx::conv_string_W2S(text);
}

// A name as UTF-8, as names go to the command client; a null name throws 'cfnr'.
inline std::string SystemText(const PPx::CFString& text)
{
    text.UseRef(); // throws for a null name
    return text.GetUTF8();
}

}
