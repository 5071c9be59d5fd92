#pragma once
// Driving and watching this process's windows from another process (a test or a demo script)
// over the process socket. Frames (big-endian fields):
//   'Wsnp' folder (UTF-8)         -> 'Wsnp' count (U32), then per picture: length (U32), path (UTF-8)
//                                    one PNG per visible window, front first, written into the folder
//   'Wclk' h, v (S16), modifiers (U32) -> 'Wclk' 1 when a visible window was under the global point
//                                    (a person's press: PressAtPoint, the mouse-down as input)
//   'Wcbt' signature (U32), id (S32) -> 'Wcbt' 1 when a visible, enabled control of that ID took a
//                                    person's press at its centre: the first found in the visible
//                                    windows, front first, each window's sheets before it
//   'Wmcm' command (U32)          -> 'Wmcm' 1 when an item of the menu bar has that command: its
//                                    HICommand (from the menu) goes to the user focus window
//   'Wmse' count (U32), then per step: result (U16), v, h (S16), modifiers (U32)
//                                 -> 'Wmse' steps queued (U32); the mouse tracking steps that follow
//   'Whky' key code (U32), modifiers (U32) -> 'Whky' 1 when a registered hot key matched
//   'Wpop' item (U32)             -> 'Wpop' 1; the next pop-up menu opened answers that item
//   'Wsht' command (U32)          -> 'Wsht' 1 when a sheet showed; its button of that command is pressed
//   'Wkmd' modifiers (U32)        -> 'Wkmd' 1; the modifier keys now held down (GetCurrentKeyModifiers)
//   'Wwls'                        -> 'Wwls' count (U32), then per visible window, front first, each
//                                    window's sheets before it: its content's global left, top,
//                                    width, height (S16 each), its title: length (U32), UTF-8
//   'Winp' user input into the main queue: see standin/toolkit/input_frame.h
//   'Wbtn' button (U16), h, v (S16), modifiers (U32), elsewhere (U8)
//                                 -> 'Wbtn' 1 when a window took the press; the event taps see it
//                                    first (standin/toolkit/event_taps.h), and a press elsewhere
//                                    reaches only them
// Served as well, without a reply: the switches of standin/toolkit/switches.h.

#include "standin/core.h"

namespace standin::toolkit {

inline constexpr FourCharCode kSnapshotFrame = 'Wsnp';
inline constexpr FourCharCode kClickFrame = 'Wclk';
inline constexpr FourCharCode kControlPressFrame = 'Wcbt';
inline constexpr FourCharCode kMenuCommandFrame = 'Wmcm';
inline constexpr FourCharCode kMouseStepsFrame = 'Wmse';
inline constexpr FourCharCode kHotKeyFrame = 'Whky';
inline constexpr FourCharCode kKeyModifiersFrame = 'Wkmd';
inline constexpr FourCharCode kPopUpChoiceFrame = 'Wpop';
inline constexpr FourCharCode kSheetButtonFrame = 'Wsht';
inline constexpr FourCharCode kMouseButtonFrame = 'Wbtn';
inline constexpr FourCharCode kWindowListFrame = 'Wwls';

// Registers the frame kinds above (once per process); they are served on the main loop.
void ServeOverProcessSocket();

}
