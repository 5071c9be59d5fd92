#pragma once
// What the model needs of the core runtime: the application object's command client (absent in
// the configuration process) and the trace log. The core installs both when it starts.

#include <functional>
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

using TraceSink = std::function<void(short section, short level, const std::string& text)>;
void SetTracer(TraceSink sink);
// Does nothing while no tracer is installed.
void Trace(short section, short level, const std::string& text);

}
