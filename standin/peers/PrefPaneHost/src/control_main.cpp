// PrefPaneHostControl: the preferences application's frames from a shell.
//
//   PrefPaneHostControl state          prints the state dump
//   PrefPaneHostControl <command...>   runs one command (words joined by blanks)

#include "pref_pane_host/control.h"

int main(int argc, char** argv)
{
    return peer_control::ControlMain(pref_pane_host::kFrames, "PrefPaneHostControl", argc, argv);
}
