/*
 * The constructor writes Contents/Info.plist and an English Localizable.strings under the
 * environment's root, then passes the folder to qvx::SetBundle. Lookups through qvx::GetBundle
 * therefore read these strings from construction on.
 */
#pragma once
// A bundle folder in a temporary environment, made the current bundle for the test.

#include "QvxMacUtils.h"

#include <testsupport/temp_environment.h>

#include <fstream>

class BundleFixture {
public:
    // strings is written verbatim as the strings file, so it must already be in the "key" =
    // "value"; format.
    explicit BundleFixture(const std::string& strings)
    {
        namespace fs = std::filesystem;
        m_bundle = m_env.root() / "Test Bundle.app";
        fs::create_directories(m_bundle / "Contents/Resources/English.lproj");
        std::ofstream(m_bundle / "Contents/Info.plist")
            << "<plist version=\"1.0\"><dict><key>CFBundleName</key><string>Test Bundle</string></dict></plist>";
        std::ofstream(m_bundle / "Contents/Resources/English.lproj/Localizable.strings") << strings;
        PPx::CFString path(m_bundle.string());
        qvx::SetBundle(path.UseRef());
    }
    const std::filesystem::path& bundle() const { return m_bundle; }
    trelvo::test::TempEnvironment& env() { return m_env; }

private:
    // Owns the temporary root, which holds the bundle folder for as long as the fixture lives.
    trelvo::test::TempEnvironment m_env;
    std::filesystem::path m_bundle;
};
