/*
 * Keeps the installed hot-key factory and builds collections with it. Without a factory it builds
 * a collection whose operations do nothing.
 */
#include "HotKeysSeam.h"

#include "InstalledHook.h"

namespace qvx {

namespace {

class NoHotKeys : public HotKeysSeam {
public:
    void init() override { }
    void reloadHotkeysForApp(const std::string&) override { }
    void uninstall(bool) override { }
    void install() override { }
};

InstalledHook<HotKeysFactory>& Installed()
{
    static InstalledHook<HotKeysFactory> factory;
    return factory;
}

}

void SetHotKeysFactory(HotKeysFactory factory)
{
    Installed().set(std::move(factory));
}

std::unique_ptr<HotKeysSeam> MakeHotKeysCollection()
{
    HotKeysFactory make = Installed().get();
    // An empty installed factory also gives the collection that does nothing.
    return make ? make() : std::make_unique<NoHotKeys>();
}

}
