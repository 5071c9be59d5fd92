#pragma once
// Text at the model's edges: request texts for the command protocol.

#include "QvxUtils.h"
#include "menus/seams/Images.h"

#include <string>

namespace orbimenu {

// Each character's low 8 bits: the form the command protocol's peers read.
inline std::string NarrowLowBytes(const std::wstring& text)
{
    return qvx::Convert(text, qvx::kToStdString);
}

// A wide text through a platform string into the system encoding, as names go to the command client.
inline std::string SystemText(const std::wstring& text)
{
    return qvx::Convert(CFText(text).UseRef(), qvx::kToStdString);
}

}
