#include "WorkingCopies.h"

#include <system_error>

namespace {

constexpr const char* kTemp = "~temp";

void RemoveTemp(const std::filesystem::path& folder)
{
    std::error_code error;
    // remove_all removes a link itself and never enters it.
    if (std::filesystem::symlink_status(folder / kTemp, error).type() != std::filesystem::file_type::not_found)
        std::filesystem::remove_all(folder / kTemp, error);
}

}

void RemoveWorkingCopies(const std::filesystem::path& settingsFolder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(settingsFolder, error)))
        return;
    RemoveTemp(settingsFolder);
    for (std::filesystem::directory_iterator entry(settingsFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || name[0] == '.' || !entry->is_directory(error) || entry->is_symlink(error))
            continue;
        RemoveTemp(entry->path());
    }
}
