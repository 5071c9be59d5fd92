#pragma once
// A showing standard sheet is drawn into its parent window's picture (RenderWindow): a panel
// hanging from the window's top edge, centred, at most 420 points wide, with the alert's symbol,
// the message, the explanation and the buttons, the default one tinted. Its colours, as PixelAt
// answers them (0xAARRGGBB):

#include "standin/toolkit/types.h"

namespace standin::toolkit {

enum : UInt32 {
    kSheetBackgroundColour = 0xFFECECEC,
    kSheetButtonColour = 0xFFFAFAFA,
    kSheetDefaultButtonColour = 0xFF9CC3F5,
};

}
