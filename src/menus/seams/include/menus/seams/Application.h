#pragma once
// What the model needs of the core runtime: the application object's command client (absent in
// the configuration process). The core installs it when it starts.

#include <string>

namespace orbimenu {

class Application {
public:
    virtual ~Application() = default;
    // Sends one request to the named application's command port; the target's integer result.
    virtual int execCommand(const std::string& applicationName, const std::string& commandText) = 0;
};

// Null in a process without the application object.
Application* App();
void SetApp(Application* application);

}
