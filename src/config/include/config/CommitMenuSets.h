#pragma once
// What a save does once the pending edits are in the working copies.

#include <standin/toolkit.h>

// Makes the working copies the menu sets, tells the application named by the localized
// "ZephrinFBAPath" (when it runs) and then the background program that the sets changed, and
// clears the window's modified mark unless a file could not be committed. Throws RuntimeError
// 'cfnr' when no URL can be made of "ZephrinFBAPath": the folders are committed by then, the mark
// stays and the background program is not told.
void CommitMenuSets(WindowRef window);
