/*
 * Exercises HKEHotKeysCollection against a settings folder built for each test. init lists the
 * subfolders of prefs() and reads each one's ~hotkeys records. Records whose lowercased device,
 * key and modifier text match are merged into one hot key shared by several apps, and each
 * keyboard combination is registered once. reloadHotkeysForApp re-reads a comma-separated list of
 * folders: an app's old hot keys are dropped, and a shared one goes only with its last app. Front
 * process names are mapped through the ~settings aliases, and stringValue dumps the whole state.
 */
#include "HotKeysFixture.h"

#include "QvxUtils.h"
#include "hotkeys/HKEHotKeysCollectionHelper.h"

#include <standin/process/registry.h>
#include <testsupport/hostile_files.h>

#include <sys/stat.h>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace hotkeys_test;

class CollectionTest : public HotKeysFixture {
protected:
    // The collection is destroyed first, so its destructor unregisters keys and handlers while the
    // fixture's environment still exists. Test 46 shows the registry emptied by that reset.
    void TearDown() override
    {
        collection.reset();
        HotKeysFixture::TearDown();
    }
    // Returns the hot keys stored for the app's full folder path, or an empty vector when the
    // folder has no entry. An empty result therefore cannot tell an absent folder from one present
    // with no records; test 46 checks both separately.
    std::vector<HKEHotKey*> listed(const std::string& app) const
    {
        auto entry = collection->appHotKeyTable().find(folder(app));
        return entry == collection->appHotKeyTable().end() ? std::vector<HKEHotKey*> {} : entry->second;
    }
    // The static_cast assumes the collection was built with the Mac helper; the handler and tap
    // accessors used by these tests exist only on that type.
    HKEHotKeysCollectionHelperMac& helper() const
    {
        return static_cast<HKEHotKeysCollectionHelperMac&>(*collection->helper());
    }
    std::size_t countLines(short level, const std::string& prefix) const
    {
        std::size_t count = 0;
        for (const TraceLine& line : tracer->lines)
            count += line.level == level && line.text.rfind(prefix, 0) == 0;
        return count;
    }

    // A fresh collection per test, created uninitialised; every test calls init or
    // reloadHotkeysForApp itself.
    std::unique_ptr<HKEHotKeysCollection> collection = std::make_unique<HKEHotKeysCollection>();
};

// Two apps declare the same combination with different letter case. They end up as one hot key
// with one registration, while non-folders are ignored.
TEST_F(CollectionTest, EqualCombinationsOfTwoApplicationsAreOneHotKeyWithOneRegistration)
{
    // "keyboard"/"control+option" and "Keyboard"/"Control+Option" lowercase to the same stringId.
    // The zephrin record "Nav" becomes a second hot key that registers no key.
    writeHotKeys("Finder", HotKeyXml("Files", "keyboard", "49", "control+option") + HotKeyXml("Nav", "zephrin", "4"));
    writeHotKeys("Mail", HotKeyXml("Letters", "Keyboard", "49", "Control+Option"));
    // _System_ has no ~hotkeys file, so it is a configured app with an empty table entry and a
    // level-60 "read error or not found" trace.
    fs::create_directories(prefs() / "_System_");
    // A plain file in the settings folder is neither a configured app nor read for records.
    std::ofstream(prefs() / "loose file") << "not a folder";
    collection->init();

    EXPECT_EQ(collection->configuredApps(),
        (std::vector<std::wstring> { folder("Finder"), folder("Mail"), folder("_System_") }));
    ASSERT_EQ(collection->allHotKeys().size(), 2u);
    // Id 0 is Finder's "Files", the first record read. Mail's "Letters" joins it as a second app
    // and menu rather than becoming a hot key of its own.
    HKEHotKey* shared = collection->hotKeyWithId(0);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->apps(), (std::vector<std::wstring> { folder("Finder"), folder("Mail") }));
    EXPECT_EQ(shared->menus(), (std::vector<std::wstring> { L"Files", L"Letters" }));
    EXPECT_EQ(listed("Finder"), (std::vector<HKEHotKey*> { shared, collection->hotKeyWithId(1) }));
    EXPECT_EQ(listed("Mail"), std::vector<HKEHotKey*> { shared });
    EXPECT_TRUE(listed("_System_").empty());
    EXPECT_EQ(collection->appHotKeyTable().count(folder("_System_")), 1u);
    EXPECT_EQ(standin::events::HotKeyCount(), 1u);
    // Ids go Files 0, Nav 1 and Letters 2. Letters was merged into id 0, yet the counter still
    // advanced to 3.
    EXPECT_EQ(HKEHotKeysCollection::_seqCount(), 3u); // the merged record took an id too
    EXPECT_TRUE(tracer->has(60, "HKE: Successfully installed 2 hot keys."));
    EXPECT_TRUE(tracer->has(60, "HKE: reinstalling Quillon handler."));
    EXPECT_TRUE(tracer->has(60, "HKE: file [" + (prefs() / "_System_" / "~hotkeys").string() + "]: read error or not found."));
    EXPECT_TRUE(collection->isConfiguredApp(folder("Mail")));
    EXPECT_FALSE(collection->isConfiguredApp(folder("loose file")));

    // Pressing keycode 49 with control and option reaches the single registration the two apps
    // share.
    EXPECT_TRUE(standin::events::PressHotKey(49, controlKey | optionKey));
    // Destroying the collection unregisters the shared key, leaving the registry empty.
    collection.reset();
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
}

// Each record is checked on its own. A rejected or malformed record is skipped and traced without
// stopping the rest of the file.
TEST_F(CollectionTest, FilesAreFilteredRecordByRecord)
{
    // Kept are First, Button and Click. Second repeats First's combination in the same app, so
    // First's app list stays at one. NoModifier is a keyboard key without modifier, Pen names an
    // unknown device, and Bad and BadButton carry button texts that are not numbers.
    writeHotKeys("Finder",
        HotKeyXml("First", "keyboard", "12", "command") + HotKeyXml("Second", "keyboard", "12", "command")
            + HotKeyXml("NoModifier", "keyboard", "13") + HotKeyXml("Pen", "tablet", "1", "shift")
            + HotKeyXml("Bad", "mouse", "two", "Shift") + HotKeyXml("Button", "zephrin", "8", "option")
            + HotKeyXml("BadButton", "zephrin", "", "") + HotKeyXml("Click", "mouse", "3"));
    collection->init();

    std::vector<std::wstring> menus;
    // Reads the first menu of each surviving hot key. The expected order matches the order of the
    // three kept records in the file.
    for (const auto& [id, hotKey] : collection->allHotKeys())
        menus.push_back(hotKey->menus().front());
    EXPECT_EQ(menus, (std::vector<std::wstring> { L"First", L"Button", L"Click" }));
    EXPECT_EQ(collection->hotKeyWithId(0)->apps().size(), 1u);
    // Ids 0 to 6 went to First, Second, NoModifier, Bad, Button, BadButton and Click. The tablet
    // record never reached a hot-key constructor.
    EXPECT_EQ(HKEHotKeysCollection::_seqCount(), 7u); // every record but the unknown device took an id
    // A skip line at level 20 carries the record's device, virtual key and modifier text, even
    // empty ones as in the next check.
    EXPECT_TRUE(tracer->hasPrefix(20, "HKE: hot key record skipped: Device=mouse; VirtualKey=two; Modifier=Shift; "));
    EXPECT_TRUE(tracer->hasPrefix(20, "HKE: hot key record skipped: Device=zephrin; VirtualKey=; Modifier=; "));
    EXPECT_TRUE(tracer->has(60, "HKE: Successfully installed 3 hot keys."));
}

// Walks one shared combination through reloads: first it loses one of its two apps, then its last
// app, then it comes back for an app alone.
TEST_F(CollectionTest, ReloadDropsASharedKeyThenItsLastUser)
{
    const std::string shared = HotKeyXml("Shared", "keyboard", "49", "control+option");
    writeHotKeys("Finder", shared);
    writeHotKeys("Mail", shared + HotKeyXml("Own", "keyboard", "50", "command"));
    collection->init();
    // Two registrations: the shared control+option 49 and Mail's command 50.
    ASSERT_EQ(standin::events::HotKeyCount(), 2u);

    writeHotKeys("Mail", HotKeyXml("Own", "keyboard", "50", "command"));
    // Mail's records are re-read. The shared key keeps only Finder and stays registered, and
    // Mail's old "Own" is replaced by a new one.
    collection->reloadHotkeysForApp("Mail");
    HKEHotKey* kept = collection->hotKeyWithId(0);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->apps(), std::vector<std::wstring> { folder("Finder") });
    EXPECT_TRUE(kept->isInstalled());
    EXPECT_EQ(collection->allHotKeys().size(), 2u); // the new "Own" replaced the old one
    // The old "Own" had id 2 and is gone. Its replacement took the next free id, so allHotKeys
    // still holds two entries.
    EXPECT_EQ(collection->hotKeyWithId(2), nullptr);
    EXPECT_EQ(listed("Mail").size(), 1u);
    EXPECT_EQ(standin::events::HotKeyCount(), 2u);

    writeHotKeys("Finder", HotKeyXml("Other", "zephrin", "16"));
    // Finder was the shared key's last app, so id 0 is removed and its registration freed. Only
    // keycode 50 remains registered.
    collection->reloadHotkeysForApp("Finder");
    EXPECT_EQ(collection->hotKeyWithId(0), nullptr);
    EXPECT_EQ(collection->allHotKeys().size(), 2u);
    ASSERT_EQ(standin::events::HotKeyCount(), 1u);
    EXPECT_EQ(standin::events::RegisteredHotKeys()[0].keyCode, 50u);
    // With 49 unregistered, the press is no longer delivered.
    EXPECT_FALSE(standin::events::PressHotKey(49, controlKey | optionKey));

    // A combination whose last user went comes back as a new hot key of its own.
    writeHotKeys("Mail", shared + HotKeyXml("Own", "keyboard", "50", "command"));
    collection->reloadHotkeysForApp("Mail");
    ASSERT_EQ(listed("Mail").size(), 2u);
    EXPECT_EQ(listed("Mail")[0]->apps(), std::vector<std::wstring> { folder("Mail") });
    EXPECT_TRUE(listed("Mail")[0]->isInstalled());
    EXPECT_EQ(collection->allHotKeys().size(), 3u);
    EXPECT_EQ(standin::events::HotKeyCount(), 2u); // the device button registers no key
}

// Parses a reload list. Empty entries are skipped, and "..", "../x" and "." are refused with a
// trace. A full path inside the settings folder is accepted, and a ~hotkeys file outside it is
// never read.
TEST_F(CollectionTest, ReloadListsSkipEmptyAndUnsafeNamesAndTakeFullPaths)
{
    fs::create_directories(prefs());
    // init runs on an empty settings folder, so the folders written afterwards exist only for the
    // reload.
    collection->init();
    writeHotKeys("Finder", HotKeyXml("F", "keyboard", "3", "command"));
    writeHotKeys("_System_", HotKeyXml("S", "zephrin", "4"));
    writeHotKeys("Mail", HotKeyXml("M", "keyboard", "46", "command"));
    fs::create_directories(environment.home() / "Library/Preferences/x");
    std::ofstream(environment.home() / "Library/Preferences/x/~hotkeys") << "<HotKeys>"
        << HotKeyXml("Outside", "keyboard", "7", "command") << "</HotKeys>";
    // Clearing the trace keeps only the reload's own lines for the counts below.
    tracer->lines.clear();

    // From ",Finder,,..,../x,_System_,,.,<prefs>/Mail," the entries Finder, _System_ and the full
    // Mail path are loaded. The three dot names are refused, and the empty entries between commas
    // are passed over.
    collection->reloadHotkeysForApp(",Finder,,..,../x,_System_,,.," + prefs().string() + "/Mail,");
    EXPECT_EQ(listed("Finder").size(), 1u);
    EXPECT_EQ(listed("_System_").size(), 1u);
    EXPECT_EQ(listed("Mail").size(), 1u);
    EXPECT_EQ(collection->allHotKeys().size(), 3u);
    // F and M are keyboard keys and register. S is a zephrin button and registers nothing.
    EXPECT_EQ(standin::events::HotKeyCount(), 2u);
    // The reloaded folders are not added to the configured ones.
    EXPECT_TRUE(collection->configuredApps().empty());
    std::vector<std::string> installed;
    // Only the start of each line matters here; the reload must produce exactly two "HKE:
    // installed " lines.
    for (const TraceLine& line : tracer->lines)
        if (line.text.rfind("HKE: installed ", 0) == 0)
            installed.push_back(line.text.substr(0, 30));
    EXPECT_EQ(installed.size(), 2u);
    for (const char* name : { "..", "../x", "." })
        EXPECT_TRUE(tracer->has(20, std::string("HKE: reload of [") + name + "] skipped: not a folder of the settings folder."))
            << name;
    for (const auto& [id, hotKey] : collection->allHotKeys())
        EXPECT_NE(hotKey->menus().front(), L"Outside");
}

// A skipped record in the first folder of a list does not stop that folder's good record or the
// next folder.
TEST_F(CollectionTest, ABadRecordInAReloadLeavesTheRestOfTheListReloaded)
{
    fs::create_directories(prefs());
    collection->init();
    writeHotKeys("Finder", HotKeyXml("Bad", "mouse", "x") + HotKeyXml("F", "keyboard", "3", "command"));
    writeHotKeys("Mail", HotKeyXml("M", "keyboard", "46", "command"));
    collection->reloadHotkeysForApp("Finder,Mail");
    EXPECT_EQ(listed("Finder").size(), 1u);
    EXPECT_EQ(listed("Mail").size(), 1u);
    EXPECT_EQ(standin::events::HotKeyCount(), 2u);
}

// init creates the missing settings folder and still installs every handler and the mouse event
// tap. A later reload adds an app as it would at start-up.
TEST_F(CollectionTest, AnEmptySettingsFolderInstallsTheHandlersAndLaterReloadsAdd)
{
    collection->init();
    EXPECT_TRUE(fs::is_directory(prefs()));
    EXPECT_TRUE(collection->configuredApps().empty());
    EXPECT_TRUE(tracer->has(60, "HKE: Successfully installed 0 hot keys."));
    EXPECT_TRUE(helper().keyboardHandler() && helper().zephrinHandler() && helper().frontAppSwitchHandler()
        && helper().userSessionHandler());
    ASSERT_TRUE(helper().mouseEventTap());
    EXPECT_TRUE(CGEventTapIsEnabled(helper().mouseEventTap()));

    writeHotKeys("Preview", HotKeyXml("P", "keyboard", "35", "command+option"));
    collection->reloadHotkeysForApp("Preview");
    EXPECT_EQ(listed("Preview").size(), 1u);
    EXPECT_TRUE(standin::events::PressHotKey(35, cmdKey | optionKey));

    // Disable and enable, as the event server's requests do.
    EXPECT_EQ(collection->uninstall(true), 1);
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
    EXPECT_FALSE(helper().keyboardHandler());
    EXPECT_FALSE(helper().zephrinHandler());
    EXPECT_FALSE(CGEventTapIsEnabled(helper().mouseEventTap()));
    EXPECT_TRUE(helper().frontAppSwitchHandler());
    EXPECT_EQ(collection->uninstall(true), 0);
    EXPECT_EQ(collection->install(), 1);
    EXPECT_TRUE(helper().keyboardHandler() && CGEventTapIsEnabled(helper().mouseEventTap()));
    // Reinstalling registers the reloaded Preview key again.
    EXPECT_EQ(standin::events::HotKeyCount(), 1u);
}

// Alias lookup: "Image Editor" appears under two ProcessNames entries, and the first entry's
// AppName wins. Matching is case sensitive, so "image editor" is returned unchanged, as is a name
// with no alias.
TEST_F(CollectionTest, FrontProcessNamesMapThroughTheSettingsAliases)
{
    std::ofstream(settingsFile) << "<Settings><ProcessNames AppName=\"Photoshop\"><Alias>Ed</Alias>"
                                   "<Alias>Image Editor</Alias></ProcessNames>"
                                   "<ProcessNames AppName=\"Other\"><Alias>Image Editor</Alias></ProcessNames>"
                                   "</Settings>";
    collection->init();
    struct Case {
        const char* process;
        const wchar_t* invariant;
    } cases[] = { { "Image Editor", L"Photoshop" }, { "Ed", L"Photoshop" }, { "image editor", L"image editor" },
        { "Safari", L"Safari" } };
    for (const Case& c : cases) {
        // The registration object lives for one loop pass. SetFrontProcessRecord then makes this
        // process, under that name, the front one.
        auto registration = standin::RegisterProcess(c.process, 'TEST', "com.example.test");
        standin::SetFrontProcessRecord(getpid());
        EXPECT_EQ(collection->getFrontAppInvariantNameUsingSettings(), c.invariant) << c.process;
    }
}

// The settings resource the fixture provides parses without any read or LMX error trace, and maps
// a host process name to its invariant name.
TEST_F(CollectionTest, TheShippedSettingsMapTheHostProcessNames)
{
    collection->init();
    auto registration = standin::RegisterProcess("Adobe Photoshop CS2", 'TEST', "com.example.test");
    standin::SetFrontProcessRecord(getpid());
    EXPECT_EQ(collection->getFrontAppInvariantNameUsingSettings(), L"Photoshop");
    EXPECT_EQ(tracer->lines.end(),
        std::find_if(tracer->lines.begin(), tracer->lines.end(),
            [](const TraceLine& line) { return line.text.rfind("HKE: Error reading ~settings", 0) == 0
                                               || line.text.rfind("HKE: LMX error", 0) == 0; }));
}

// A truncated settings file is traced at level 20. init still completes, and front names are
// returned unmapped.
TEST_F(CollectionTest, UnreadableSettingsAreTracedAndNamesStayUnmapped)
{
    std::ofstream(settingsFile) << "<Settings><ProcessNames";
    collection->init();
    EXPECT_TRUE(tracer->has(20, "HKE: LMX error while unmarshaling ~settings file: " + settingsFile.string()));
    auto registration = standin::RegisterProcess("Adobe Photoshop CS2", 'TEST', "com.example.test");
    standin::SetFrontProcessRecord(getpid());
    EXPECT_EQ(collection->getFrontAppInvariantNameUsingSettings(), L"Adobe Photoshop CS2");
}

// With no settings resource, init throws PPx::Exception with err_NilCFReference instead of going
// on. Reaching ADD_FAILURE means it returned.
TEST_F(CollectionTest, AMissingSettingsResourceIsANilReference)
{
    fs::remove(settingsFile);
    try {
        collection->init();
        ADD_FAILURE() << "init went on without the settings resource";
    } catch (const PPx::Exception& error) {
        EXPECT_EQ(error.What(), PPx::err_NilCFReference);
    }
}

// A truncated ~hotkeys file is traced at level 20 with its path and contributes no hot keys.
TEST_F(CollectionTest, UnreadableHotKeyFilesAreTracedAndYieldNothing)
{
    fs::create_directories(prefs() / "Finder");
    std::ofstream(prefs() / "Finder" / "~hotkeys") << "<HotKeys><HotKey>";
    collection->init();
    EXPECT_TRUE(tracer->has(20, "HKE: error while unmarshaling file: " + (prefs() / "Finder" / "~hotkeys").string()));
    EXPECT_TRUE(collection->allHotKeys().empty());
}

class CollectionNonAscii : public CollectionTest {};

// Paths are UTF-8 from the folder listing to the file read: a home "josé" and a set "Aperçu" keep
// their hot keys, at start-up and on a reload naming the set.
TEST_F(CollectionNonAscii, AHomeAndASetFolderOutsideAsciiKeepTheirHotKeys)
{
    const fs::path home = environment.root() / "jos\xC3\xA9";
    const fs::path set = home / "Library/Preferences/Trelvo orbimenu Preferences" / "Aper\xC3\xA7u";
    fs::create_directories(set);
    std::ofstream(set / "~hotkeys") << "<HotKeys TargetApp=\"Aper\xC3\xA7u\">"
                                    << HotKeyXml("R\xC3\xA9glages", "keyboard", "49", "control") << "</HotKeys>";
    // init derives the settings folder from HOME, so pointing HOME at the non-ASCII home moves
    // prefs there.
    ASSERT_EQ(setenv("HOME", home.c_str(), 1), 0);
    collection->init();

    // The expected folder is the set path converted from UTF-8 to wide text. Finding the home's
    // wide name inside it shows the conversion decoded the bytes as UTF-8.
    const std::wstring folder = qvx::conv_string_S2W(set.string());
    ASSERT_NE(folder.find(L"jos\xE9/"), std::wstring::npos);
    EXPECT_EQ(collection->configuredApps(), std::vector<std::wstring> { folder });
    ASSERT_EQ(collection->allHotKeys().size(), 1u);
    const HKEHotKey* hotKey = collection->hotKeyWithId(0);
    ASSERT_TRUE(hotKey);
    EXPECT_EQ(hotKey->apps(), std::vector<std::wstring> { folder });
    EXPECT_EQ(hotKey->menus(), std::vector<std::wstring> { L"R\xE9glages" });
    EXPECT_EQ(standin::events::HotKeyCount(), 1u);
    EXPECT_TRUE(tracer->has(60, "HKE: Successfully installed 1 hot keys."));

    // A reload by set name must resolve to the same table key. No level-60 "file [" line means the
    // file was found and read, not reported missing.
    collection->reloadHotkeysForApp("Aper\xC3\xA7u");
    ASSERT_EQ(collection->appHotKeyTable().count(folder), 1u);
    EXPECT_EQ(collection->appHotKeyTable().at(folder).size(), 1u);
    EXPECT_EQ(standin::events::HotKeyCount(), 1u);
    EXPECT_FALSE(tracer->hasPrefix(60, "HKE: file ["));
}

class HostileLocalHotKeys : public CollectionTest {};

// A named pipe at "~settings" or at a set's "~hotkeys", or a huge hot-key file: each is skipped at
// once with a trace line naming it, the other sets load, and nothing is replaced.
TEST_F(HostileLocalHotKeys, PipesAndHugeFilesAreSkippedWithATraceAndKept)
{
    writeHotKeys("Finder", HotKeyXml("Files", "keyboard", "49", "control"));
    const fs::path huge = prefs() / "Mail" / "~hotkeys";
    // 64 << 20 is 67108864 bytes, far above the 4194304-byte limit the trace reports.
    const std::uintmax_t hugeSize = std::uintmax_t(64) << 20;
    // A sparse file reaches the huge size cheaply and begins with hot-key text. It is refused by
    // size alone, before any parsing.
    trelvo::test::WriteSparseFile(huge, hugeSize, "<HotKeys>" + HotKeyXml("Letters", "keyboard", "50", "control"));
    const fs::path pipe = prefs() / "Safari" / "~hotkeys";
    fs::create_directories(pipe.parent_path());
    // A FIFO at Safari's ~hotkeys; a blocking read open of a FIFO waits for a writer, so it must
    // be refused before it is opened.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::remove(settingsFile);
    // The helper reports whether init returned with a pipe at the settings path. Without a
    // settings file init otherwise throws, as test 249 shows.
    EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(settingsFile, [&] { collection->init(); }));

    EXPECT_EQ(collection->allHotKeys().size(), 1u);
    EXPECT_EQ(standin::events::HotKeyCount(), 1u);
    EXPECT_TRUE(tracer->has(20, "HKE: ~settings file [" + settingsFile.string() + "] skipped: it is not a regular file"));
    EXPECT_TRUE(tracer->has(20, "HKE: file [" + pipe.string() + "] skipped: it is not a regular file"));
    EXPECT_TRUE(tracer->has(20, "HKE: file [" + huge.string() + "] skipped: it is larger than 4194304 bytes (67108864)"));
    // Skipped files are left untouched: the sparse file keeps its size and the pipe stays a FIFO.
    EXPECT_EQ(fs::file_size(huge), hugeSize);
    EXPECT_TRUE(fs::is_fifo(pipe));
}

// Formats a pointer as the dump prints it. "%#lx" gives "0x1a2b" for a non-null value and plain
// "0" for null, because the # flag adds no prefix to zero. Thirty-two characters hold any 64-bit
// value with its prefix.
std::string Address(const void* object)
{
    char text[32];
    std::snprintf(text, sizeof text, "%#lx", reinterpret_cast<unsigned long>(object));
    return text;
}

// The dump holds counters, handler addresses, paths, the configured apps and both maps. Finder and
// Mail both point at the one merged hot key, so its text appears three times.
TEST_F(CollectionTest, TheDumpListsStaticsHandlersFoldersAndHotKeys)
{
    writeHotKeys("Finder", HotKeyXml("Files", "keyboard", "49", "control"));
    writeHotKeys("Mail", HotKeyXml("Letters", "keyboard", "49", "control"));
    collection->init();
    HKEHotKey* hotKey = collection->hotKeyWithId(0);
    const std::string config = prefs().string() + "/";
    // modifBits=4096 is control alone. Key text "k" and carbonId.id 0 follow from the record and
    // the hot key's id.
    const std::string hotKeyText = "HKEHotKey: id=0; device=keyboard; modifs=control; modifBits=4096; key=k; "
                                   "virtualKey=49; stringId=keyboard49control; apps.size()=2; menus.size()=2; "
                                   "_installed=1; keyCode=49; carbonId.id=0;";
    // _seqCount is 2 because Mail's merged record still took id 1.
    const std::string expected = "HKEHotKeysCollection status: statics: _seqCount=2;\n"
                                 "Event Handlers: Keyboard handler installed? "
        + Address(helper().keyboardHandler()) + "; Zephrin handler installed? " + Address(helper().zephrinHandler())
        + "; Mouse EventTap port: " + Address(helper().mouseEventTap()) + "; Front app switch handler installed? "
        + Address(helper().frontAppSwitchHandler()) + "; User session handler installed? "
        + Address(helper().userSessionHandler()) + "; \n_settingsFilepath=" + settingsFile.string()
        + "\n_configPath=" + config + "\n_cfConfiguredApps:\n  {" + config + "Finder}\n  {" + config + "Mail}\n"
        + "_configuredApps:\n  {" + config + "Finder}\n  {" + config + "Mail}\n"
        + "_allHK map:\n + key (hk id)=0\n   val= " + Address(hotKey) + " {" + hotKeyText + "}\n"
        + "_appHKTable map:\n + key (app)=" + config + "Finder\n   val (vector of HK's)=\n   +-- " + Address(hotKey)
        + " {" + hotKeyText + "}\n + key (app)=" + config + "Mail\n   val (vector of HK's)=\n   +-- "
        + Address(hotKey) + " {" + hotKeyText + "}\n";
    EXPECT_EQ(collection->stringValue(), expected);
    // The dump is also written to the trace at level 60, word for word.
    EXPECT_TRUE(tracer->has(60, expected));
}

}
