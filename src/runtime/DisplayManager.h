#pragma once
// Serialises the requests to open a menu that arrive on the event server's connection threads.

#include <mutex>

namespace qvx {

class App;

class DisplayManager {
public:
    explicit DisplayManager(App* app) : mApp(app) { }
    // qvx::ShowMenu under the manager's lock; 1.
    int displayMenu(char* message);

private:
    std::mutex mMutex;
    // The application the manager serves; opening a menu needs nothing of it yet.
    [[maybe_unused]] App* mApp;
};

// Cuts the tags off a "display_menu" message, in place, and opens the wheel for the menu path
// that remains; 0.
int ShowMenu(char* message);

}
