#pragma once
// The configuration window's start/stop button 'ok  ' and its status text 'stxt'.

#include <standin/toolkit.h>

// Shows on the button and the text whether the background program runs, and enables the button
// exactly when the program could be located; stores the running state through `result` when
// given. Throws RuntimeError 'cfnr' when no localized text can be had.
void UpdateStartStopButton(WindowRef window, Boolean* result);
