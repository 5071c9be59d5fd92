/*
 * Checks the orbimenu folder and file lookups against a fixture bundle. Before the resources
 * exist, each lookup throws PPx::RuntimeError with the nil-reference reason. Once the files are
 * created, the lookups resolve to paths under Contents/Resources and the user's home. Unique names
 * count up from a base that Localizable.strings can replace.
 */
#include "app_fixture.h"
#include "orbimenuEnv.h"

#include <standin/launch.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Passes only if call throws PPx::RuntimeError with this code and reason; returning normally is
// reported as a failure.
void ExpectNilCF(const std::function<void()>& call)
{
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const PPx::RuntimeError& e) {
        EXPECT_EQ(e.What(), SInt32('cfnr'));
        EXPECT_EQ(e.Reason(), "Nil CF reference");
    }
}

}

TEST(Environment, FoldersAndFilesOfTheBundleAndTheUser)
{
    AppFixture fixture("Trelvo orbimenu");
    // With no menus folder yet, even the default set (nullptr) throws rather than returning a
    // missing path.
    ExpectNilCF([] { orbimenu::DefaultsFolder(nullptr); });
    ExpectNilCF([] { orbimenu::SkinsFolder(CFSTR("Dark")); });
    ExpectNilCF([] { orbimenu::SettingsFile(); });
    ExpectNilCF([] { orbimenu::ReinstallPluginsCmd(); });

    fs::create_directories(fixture.Resources() / "menus/_System_");
    fs::create_directories(fixture.Resources() / "skins/Dark");
    std::ofstream(fixture.Resources() / "~settings") << "<settings/>";
    std::ofstream(fixture.Resources() / "Install Trelvo plug-ins.pkg") << "pkg";

    EXPECT_EQ(orbimenu::DefaultsFolder(nullptr).GetPOSIXPath(), (fixture.Resources() / "menus").string());
    // A null name and an empty name both resolve to the menus folder itself.
    EXPECT_EQ(orbimenu::DefaultsFolder(CFSTR("")).GetPOSIXPath(), (fixture.Resources() / "menus").string());
    PPx::FSObject set = orbimenu::DefaultsFolder(CFSTR("_System_"));
    EXPECT_TRUE(set.IsFolder());
    EXPECT_TRUE(orbimenu::SkinsFolder(CFSTR("Dark")).IsFolder());
    // A missing skin gives an object that reports not existing, not an exception.
    EXPECT_FALSE(orbimenu::SkinsFolder(CFSTR("Missing")).Exists());
    EXPECT_EQ(orbimenu::SettingsFile().GetPOSIXPath(), (fixture.Resources() / "~settings").string());

    standin::launch::ResetRecords();
    EXPECT_EQ(orbimenu::ReinstallPluginsCmd(), noErr);
    ASSERT_EQ(standin::launch::OpenedURLs().size(), 1u);
    EXPECT_NE(standin::launch::OpenedURLs()[0].find("Install%20Trelvo%20plug-ins.pkg"), std::string::npos);

    PPx::FSObject prefs = orbimenu::UserPreferences();
    EXPECT_EQ(prefs.GetPOSIXPath(), (fixture.env().home() / "Library/Preferences/Trelvo orbimenu Preferences").string());
    // The preferences file is not created by the lookup, but its parent folder is, as the next
    // check shows.
    EXPECT_FALSE(prefs.Exists());
    EXPECT_TRUE(fs::is_directory(fixture.env().home() / "Library/Preferences"));
}

TEST(Environment, UniqueNamesCountUpFromTheLocalizedBase)
{
    AppFixture fixture("Trelvo orbimenu");
    SetObject<CFStringRef> names;
    EXPECT_EQ(CreateUniqueName(&names).GetUTF8(), "Untitled");
    names.Add(CFSTR("Untitled"));
    names.Add(CFSTR("Untitled1"));
    // Numbering starts at 1 after the bare name: with Untitled and Untitled1 taken, the first free
    // name is Untitled2.
    EXPECT_EQ(CreateUniqueName(&names).GetUTF8(), "Untitled2");
    ExpectNilCF([] { CreateUniqueName(nullptr); });

    // Constructing a second fixture makes its bundle current, so the base name now comes from its
    // Localizable.strings; with "Sans titre" taken, the result is "Sans titre1".
    AppFixture localized("Other");
    std::ofstream(localized.Resources() / "English.lproj/Localizable.strings") << "\"Untitled\" = \"Sans titre\";";
    names.Add(CFSTR("Sans titre"));
    EXPECT_EQ(CreateUniqueName(&names).GetUTF8(), "Sans titre1");
}
