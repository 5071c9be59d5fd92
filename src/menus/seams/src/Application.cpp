#include "menus/seams/Application.h"

namespace orbimenu {

namespace {

Application*& Current()
{
    static Application* application = nullptr;
    return application;
}

TraceSink& Sink()
{
    static TraceSink sink;
    return sink;
}

}

Application* App()
{
    return Current();
}

void SetApp(Application* application)
{
    Current() = application;
}

void SetTracer(TraceSink sink)
{
    Sink() = std::move(sink);
}

void Trace(short section, short level, const std::string& text)
{
    if (Sink())
        Sink()(section, level, text);
}

}
