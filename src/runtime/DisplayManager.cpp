/*
 * Opens the menu wheel for the path carried in a display-menu message, one request at a time.
 */
#include "DisplayManager.h"

#include "wheel/orbimenuWheel.h"

#include <cstring>

namespace qvx {

int DisplayManager::displayMenu(char* message)
{
    std::lock_guard lock(mMutex);
    ShowMenu(message);
    return 1;
}

int ShowMenu(char* message)
{
    char* path = message;
    // For "<display_menu>A/B</display_menu>" the path starts after the first ">" and is cut at the
    // last "<", leaving "A/B".
    if (*path == '<') {
        char* close = std::strchr(path, '>');
        path = close ? close + 1 : path + std::strlen(path);
    }
    std::size_t length = std::strlen(path);
    // A trailing ">" with no "<" before it leaves an empty path.
    if (length > 0 && path[length - 1] == '>') {
        char* open = std::strrchr(path, '<');
        if (open)
            *open = '\0';
        else
            *path = '\0';
    }
    orbimenuWheel::OpenMenuWheel(path);
    return 0;
}

}
