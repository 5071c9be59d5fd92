/*
 * Holds the process's single Application pointer in a function-local static; SetApp replaces it
 * and may set it to null.
 */
#include "menus/seams/Application.h"

namespace orbimenu {

namespace {

Application*& Current()
{
    static Application* application = nullptr;
    return application;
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

}
