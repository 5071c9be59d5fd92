// PageLayoutHostControl: the host's frames from a shell.
//
//   PageLayoutHostControl state          prints the state dump
//   PageLayoutHostControl <command...>   runs one command of the line language (words joined by blanks)

#include "page_layout_host/control.h"

int main(int argc, char** argv)
{
    return peer_control::ControlMain(page_layout_host::kFrames, "PageLayoutHostControl", argc, argv);
}
