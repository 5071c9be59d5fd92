/*
 * Builds a minimal application bundle at Apps/Config.app under a fresh temporary environment and
 * makes it the current bundle through qvx::SetBundle. The bundle has an Info.plist, an empty
 * executable, and a Resources folder with English.lproj, which tests fill as they need. AddHelper
 * can then place helper bundles inside Contents/MacOS, each running a copy of the helper program.
 * Each fixture owns its environment, and the bundle lives only as long as that environment does.
 */
#pragma once
// A configuration-application bundle in a temporary environment, made the current bundle, with
// helper applications beside its executable on request.

#include "QvxMacUtils.h"

#include <testsupport/temp_environment.h>

#include <fstream>

class AppFixture {
public:
    // An empty bundleName leaves the CFBundleName key out of Info.plist, which gives a bundle with
    // no name.
    explicit AppFixture(const std::string& bundleName)
    {
        namespace fs = std::filesystem;
        m_app = m_env.root() / "Apps/Config.app";
        fs::create_directories(m_app / "Contents/MacOS");
        fs::create_directories(m_app / "Contents/Resources/English.lproj");
        std::ofstream(m_app / "Contents/Info.plist")
            << "<plist version=\"1.0\"><dict>"
            << (bundleName.empty() ? "" : "<key>CFBundleName</key><string>" + bundleName + "</string>")
            << "<key>CFBundleExecutable</key><string>config</string></dict></plist>";
        std::ofstream(m_app / "Contents/MacOS/config") << "";
        PPx::CFString path(m_app.string());
        qvx::SetBundle(path.UseRef());
    }

    // A helper application beside the executable, running the stand-in helper program.
    std::filesystem::path AddHelper(const std::string& fileName)
    {
        namespace fs = std::filesystem;
        fs::path helper = m_app / "Contents/MacOS" / fileName;
        fs::create_directories(helper / "Contents/MacOS");
        std::ofstream(helper / "Contents/Info.plist")
            << "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>StandinHelperApp</string>"
               "</dict></plist>";
        // copy_file with default options fails when the target already exists, so adding the same
        // helper name twice on one fixture throws.
        fs::copy_file(STANDIN_HELPER_APP, helper / "Contents/MacOS/StandinHelperApp");
        return helper;
    }

    const std::filesystem::path& app() const { return m_app; }
    trelvo::test::TempEnvironment& env() { return m_env; }
    std::filesystem::path Resources() const { return m_app / "Contents/Resources"; }

private:
    // Declared before m_app and so constructed first, which lets the constructor body use
    // m_env.root().
    trelvo::test::TempEnvironment m_env;
    std::filesystem::path m_app;
};
