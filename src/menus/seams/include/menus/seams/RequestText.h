#pragma once
// Request texts for the command protocol, as the model and the value relay send them.

#include "QvxUtils.h"
#include "menus/seams/Text.h"

#include <string>

namespace orbimenu {

// Each character's low 8 bits: the form the command protocol's peers read.
inline std::string NarrowLowBytes(const std::wstring& text)
{
    return qvx::Convert(text, qvx::kToStdString);
}

// A name in the system encoding, as names go to the command client; a null name throws 'cfnr'.
inline std::string SystemText(const PPx::CFString& text)
{
    return qvx::Convert(text.UseRef(), qvx::kToStdString);
}

}
