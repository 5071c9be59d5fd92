/*
 * Checks standin::RuntimeDir. It creates the runtime folder private (mode 0700) in a
 * TempEnvironment, and it refuses a folder that others can write to, that another user owns, or
 * that is a symbolic link, throwing RuntimeDirError with a message naming the reason.
 * RegisterProcess must fail with the same error type.
 */
#include "standin/process/registry.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(RuntimeDir, IsCreatedPrivate)
{
    trelvo::test::TempEnvironment env;
    auto dir = standin::RuntimeDir();
    EXPECT_EQ(dir, env.runtime_dir());
    struct stat st {};
    // lstat rather than stat, so the mode checked is the folder's own and not that of a link
    // target.
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// One bad folder setup: prepare builds it at the runtime path, message is the text the error must
// contain, and needs_root marks setups that call chown.
struct UnsafeCase {
    const char* name;
    void (*prepare)(const std::filesystem::path& dir);
    const char* message;
    bool needs_root;
};

const UnsafeCase kUnsafeCases[] = {
    { "writable by others", [](const auto& dir) { mkdir(dir.c_str(), 0700); chmod(dir.c_str(), 0777); },
      "writable by other users", false },
    { "group writable", [](const auto& dir) { mkdir(dir.c_str(), 0700); chmod(dir.c_str(), 0770); },
      "writable by other users", false },
    { "owned by another user", [](const auto& dir) { mkdir(dir.c_str(), 0700); (void)chown(dir.c_str(), 65534, 65534); },
      "owned by another user", true },
    { "symbolic link", [](const auto& dir) { std::filesystem::create_symlink("/tmp", dir); }, "is not a folder", false },
};

TEST(RuntimeDir, UnsafeFolderIsRefusedWithReason)
{
    for (const auto& c : kUnsafeCases) {
        SCOPED_TRACE(c.name);
        // Root-only cases are skipped silently when not running as root, not reported as skipped
        // tests.
        if (c.needs_root && getuid() != 0)
            continue;
        trelvo::test::TempEnvironment env;
        c.prepare(env.runtime_dir());
        try {
            standin::RuntimeDir();
            ADD_FAILURE() << "accepted";
        } catch (const standin::RuntimeDirError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // Registration goes through the runtime folder too, so it throws the same error type.
        EXPECT_THROW(standin::RegisterProcess("Somebody", 'SMBD', "x.y"), standin::RuntimeDirError);
    }
}

}
