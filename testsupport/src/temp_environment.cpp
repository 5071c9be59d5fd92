/*
 * Gives each test its own temporary folder, points HOME and two TRELVO_STANDIN variables into it,
 * and undoes both on destruction. set() saves each variable's prior state before overwriting it.
 */
#include "testsupport/temp_environment.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace trelvo::test {

TempEnvironment::TempEnvironment()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "trelvo-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the writable buffer of pattern becomes the
    // real folder name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(system_root());
    set("HOME", home().string());
    set("TRELVO_STANDIN_DIR", runtime_dir().string());
    set("TRELVO_STANDIN_ROOT", system_root().string());
}

TempEnvironment::~TempEnvironment()
{
    // Restoring in reverse means that if one name was set twice, the value saved first, from
    // before the object existed, is the one written last.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->was_set)
            setenv(it->name.c_str(), it->value.c_str(), 1);
        else
            unsetenv(it->name.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

void TempEnvironment::set(const char* name, const std::string& value)
{
    const char* old = getenv(name);
    m_saved.push_back({name, old != nullptr, old ? old : ""});
    setenv(name, value.c_str(), 1);
}

}
