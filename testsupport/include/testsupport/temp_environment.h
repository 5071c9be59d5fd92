/*
 * Declares an object that owns a temporary root with home, run and system subfolders, and keeps
 * each environment variable it sets so that it can be restored.
 */
#pragma once
// A private HOME, runtime folder and system root for one test, removed afterwards.

#include <filesystem>
#include <string>
#include <vector>

namespace trelvo::test {

class TempEnvironment {
public:
    TempEnvironment();
    ~TempEnvironment();
    // Copying is deleted so that only one object owns the root and the saved variables.
    TempEnvironment(const TempEnvironment&) = delete;
    TempEnvironment& operator=(const TempEnvironment&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path home() const { return m_root / "home"; }
    std::filesystem::path runtime_dir() const { return m_root / "run"; }
    std::filesystem::path system_root() const { return m_root / "system"; }

private:
    struct SavedVariable {
        std::string name;
        // Tells a variable that was unset apart from one that was set to an empty string.
        bool was_set;
        std::string value;
    };
    void set(const char* name, const std::string& value);

    std::filesystem::path m_root;
    std::vector<SavedVariable> m_saved;
};

}
