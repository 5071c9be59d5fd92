/*
 * Gives the hot-key tests a fixture and record builders. SetUp resets the collection's sequence
 * counter, makes a bundle in a temporary root, copies the shipped settings into it and installs a
 * recording tracer. TearDown removes the tracer and checks that no hot key stayed registered.
 * Record builds an in-memory hot-key record and HotKeyXml builds its XML text, which writeHotKeys
 * stores in an application's folder under the temporary HOME.
 */
#pragma once
// A temporary HOME with the per-user settings folder, a current bundle holding the shipped
// "~settings", a tracer that keeps the core's lines, and ids starting at 0.

#include "MenuBundle.h"
#include "generated/HotKeys.h"
#include "hotkeys/HKEHotKeysCollection.h"
#include "testsupport/temp_environment.h"

#include <standin/cocoa.h>
#include <standin/events.h>
#include <standin/opentop/tracer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hotkeys_test {

namespace fs = std::filesystem;

struct TraceLine {
    short level;
    std::string text;
};

// Keeps only section-16 lines together with their levels, so tracing from other sections cannot
// disturb the checks.
class RecordingTracer : public ot::Tracer {
public:
    std::vector<TraceLine> lines;

    bool has(short level, const std::string& text) const
    {
        for (const TraceLine& line : lines)
            if (line.level == level && line.text == text)
                return true;
        return false;
    }
    // rfind starting at 0 can match only at position 0, which makes this a starts-with test.
    bool hasPrefix(short level, const std::string& prefix) const
    {
        for (const TraceLine& line : lines)
            if (line.level == level && line.text.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

protected:
    void traceMessage(short section, short level, const std::string& text) override
    {
        if (section == 16)
            lines.push_back(TraceLine { level, text });
    }
};

// The modifier is set only when given, so a null pointer leaves the record without one; the key
// defaults to "K".
inline HotKeys::c_HotKeyType Record(const std::wstring& menu, const std::wstring& device, const std::wstring& virtualKey,
    const wchar_t* modifier = nullptr, const std::wstring& key = L"K")
{
    HotKeys::c_HotKeyType record;
    record.set_Menu(menu);
    record.set_Key(key);
    record.set_Device(device);
    record.set_VirtualKey(virtualKey);
    if (modifier)
        record.set_Modifier(modifier);
    return record;
}

class HotKeysFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        HKEHotKeysCollection::resetSeqCountForTests();
        // The bundle comes first because the shipped file is copied into its Resources folder,
        // which is created without a menus folder.
        const fs::path resources = menus_test::MakeCurrentBundle(environment.root() / "Core.bundle", false);
        fs::copy_file(fs::path(HOTKEYS_RESOURCES) / "~settings", resources / "~settings");
        settingsFile = resources / "~settings";
        ot::Tracer::SetTracer(tracer);
        ot::Tracer::SetLevel(60);
        ot::Tracer::Enable(true);
    }
    void TearDown() override
    {
        ot::Tracer::SetTracer(nullptr);
        ot::Tracer::Enable(false);
        // Runs after the tracer is removed, so a leaked hot key fails the test itself.
        EXPECT_EQ(standin::events::HotKeyCount(), 0u) << "a hot key outlived its test";
    }

public:
    // The per-user settings folder inside the temporary HOME; folder gives one application's
    // subfolder as a wide path.
    fs::path prefs() const { return environment.home() / "Library/Preferences/Trelvo orbimenu Preferences"; }
    std::wstring folder(const std::string& name) const { return (prefs() / name).wstring(); }

    // Writes an application's "~hotkeys" with the given HotKey elements.
    void writeHotKeys(const std::string& app, const std::string& records) const
    {
        fs::create_directories(prefs() / app);
        // Values go in unescaped, so the app name and the records must already be valid XML text.
        std::ofstream(prefs() / app / "~hotkeys") << "<HotKeys TargetApp=\"" << app << "\">" << records << "</HotKeys>";
    }

    // Declared before pool and tracer, so it is constructed first and destroyed last.
    trelvo::test::TempEnvironment environment;
    // The folder lister hands back autoreleased paths, as in the program.
    NSAutoreleasePool pool;
    ot::RefPtr<RecordingTracer> tracer = ot::MakeRef<RecordingTracer>();
    fs::path settingsFile;
};

inline std::string HotKeyXml(const std::string& menu, const std::string& device, const std::string& virtualKey,
    const std::string& modifier = "")
{
    // Elements come in the order Menu, Key (always "k"), Device, Modifier when non-empty, then
    // VirtualKey, with no escaping.
    std::string xml = "<HotKey><Menu>" + menu + "</Menu><Key>k</Key><Device>" + device + "</Device>";
    if (!modifier.empty())
        xml += "<Modifier>" + modifier + "</Modifier>";
    return xml + "<VirtualKey>" + virtualKey + "</VirtualKey></HotKey>";
}

}
