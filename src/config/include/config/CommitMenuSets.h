#pragma once
// What a save does once the pending edits are in the working copies.

#include <standin/toolkit.h>

// Makes the working copies the menu sets, tells the application named by the localized
// "ZephrinFBAPath" (when it runs) and then the background program that the sets changed, and
// clears the window's modified mark unless a file could not be committed. Throws RuntimeError
// 'cfnr' when no URL can be made of "ZephrinFBAPath": the folders are committed by then, the mark
// stays and the background program is not told.
void CommitMenuSets(WindowRef window);

// What a window that ended before it could clean up left in the settings folder: a save cut short
// is finished or undone (the background program is told of each set that changed so) and the
// window's working copies go, so that the window opening now lists every set as it is saved.
// For a window that holds the folder's lock, before it lists any set.
void CleanUpAfterEndedWindow();
