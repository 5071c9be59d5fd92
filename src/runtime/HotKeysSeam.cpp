#include "HotKeysSeam.h"

#include <mutex>

namespace qvx {

namespace {

class NoHotKeys : public HotKeysSeam {
public:
    void init() override { }
    void reloadHotkeysForApp(const std::string&) override { }
    void uninstall(bool) override { }
    void install() override { }
};

struct Factory {
    std::mutex mutex;
    HotKeysFactory make;
};

Factory& Installed()
{
    static Factory factory;
    return factory;
}

}

void SetHotKeysFactory(HotKeysFactory factory)
{
    auto& installed = Installed();
    std::lock_guard lock(installed.mutex);
    installed.make = std::move(factory);
}

std::unique_ptr<HotKeysSeam> MakeHotKeysCollection()
{
    HotKeysFactory make;
    {
        auto& installed = Installed();
        std::lock_guard lock(installed.mutex);
        make = installed.make;
    }
    return make ? make() : std::make_unique<NoHotKeys>();
}

}
