#pragma once
// What the application object needs of the hot-key collection until the collection is built:
// the collection is made by a factory the program (or a test) installs. Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace qvx {

class HotKeysSeam {
public:
    virtual ~HotKeysSeam() = default;
    // Loads the settings and every menu set's hot keys and installs them; may throw.
    virtual void init() = 0;
    virtual void reloadHotkeysForApp(const std::string& menuSetFolders) = 0;
    virtual void uninstall(bool all) = 0;
    virtual void install() = 0;
};

using HotKeysFactory = std::function<std::unique_ptr<HotKeysSeam>()>;

// The default makes a collection that holds no hot keys.
void SetHotKeysFactory(HotKeysFactory factory);
std::unique_ptr<HotKeysSeam> MakeHotKeysCollection();

}
