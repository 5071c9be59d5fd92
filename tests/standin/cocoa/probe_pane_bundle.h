/*
 * Writes "<name>.prefPane" under folder, with an Info.plist that uses name for both the bundle
 * name and the executable, names the given principal class and names the nib "Probe". The nib
 * holds a Press button wired to the outlet "button" and the action press:, a static text wired to
 * "text", and a Loose button with no outlet. The bundle also gets a one-entry English strings
 * table, and the built probe module is copied in as its executable. extraInfo is spliced raw into
 * the dictionary, so it must be whole key and value elements.
 */
#pragma once
// Makes a pane bundle around the probe pane module: its information dictionary (with extra
// entries), its main nib and a strings table.

#include <filesystem>
#include <fstream>
#include <string>

namespace cocoa_test {

inline std::filesystem::path MakeProbePaneBundle(const std::filesystem::path& folder, const std::string& name,
    const std::string& extraInfo = "", const std::string& principalClass = "ProbePane")
{
    namespace fs = std::filesystem;
    const fs::path bundle = folder / (name + ".prefPane");
    fs::create_directories(bundle / "Contents/MacOS");
    fs::create_directories(bundle / "Contents/Resources/English.lproj");
    std::ofstream(bundle / "Contents/Info.plist")
        << "<plist version=\"1.0\"><dict>"
           "<key>CFBundleName</key><string>" << name << "</string>"
           "<key>CFBundleExecutable</key><string>" << name << "</string>"
           "<key>NSPrincipalClass</key><string>" << principalClass << "</string>"
           "<key>NSMainNibFile</key><string>Probe</string>" << extraInfo << "</dict></plist>";
    std::ofstream(bundle / "Contents/Resources/Probe.nib")
        << "<nib><view name=\"MainView\" frame=\"0 0 300 80\">"
           "<view kind=\"push\" frame=\"10 10 100 24\" title=\"Press\" outlet=\"button\" action=\"press:\"/>"
           "<view kind=\"stxt\" frame=\"10 44 280 20\" outlet=\"text\"/>"
           "<view kind=\"push\" frame=\"150 10 100 24\" title=\"Loose\" action=\"nothing:\"/>"
           "</view></nib>";
    std::ofstream(bundle / "Contents/Resources/English.lproj/Localizable.strings") << "\"Greeting\" = \"Hello\";\n";
    // copy_file fails when the target already exists, so each name can be used once per folder.
    fs::copy_file(PROBE_PANE_MODULE, bundle / "Contents/MacOS" / name);
    return bundle;
}

}
