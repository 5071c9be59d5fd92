#pragma once
// The host's standard alerts. Each is recorded and answered at once by the next scripted button
// (the default button when none is scripted). A message is looked up as a key in the string tables
// of the loaded plug-ins' bundles unless it was marked untranslatable.

#include "standin/pagelayout/pmstring.h"

class CAlert {
public:
    // The number (1-3) of the button pressed.
    static int16 ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
        const PMString& button3, int16 defaultButton, int16 iconID);
    // One button, "OK".
    static void InformationAlert(const PMString& message);
};
