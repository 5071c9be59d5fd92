// Loading and saving whole files with qvx::LoadXML and qvx::SaveXML.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "generated/CommandSet.h"
#include "generated/HotKeys.h"
#include "generated/MenuSkin.h"
#include "generated/MenuXML.h"
#include "generated/Settings.h"
#include "menus/XMLLoadSave.h"
#include "testsupport/hostile_files.h"
#include "testsupport/recording_tracer.h"
#include "testsupport/temp_environment.h"

namespace fs = std::filesystem;

namespace {

// Reads the file's exact bytes; a path that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The stream is a temporary, so the file is flushed and closed before the next statement runs. An
// existing file is truncated first.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// TRELVO_XML_FIXTURES is the folder of sample files, one per format.
fs::path Fixture(const std::string& name) { return fs::path(TRELVO_XML_FIXTURES) / name; }

class XMLFiles : public testing::Test {
protected:
    fs::path Path(const std::string& name) const { return env.root() / name; }
    // Counts every entry in the folder. Used to show that no temporary file is left beside a saved
    // one.
    static std::size_t FilesIn(const fs::path& folder)
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    // Each test gets its own root folder from env.
    trelvo::test::TempEnvironment env;
};

// Asking get_MenuItem for the next index adds that slot, so the menu ends with count items named
// cmd0 upward.
MenuXML::c_Menu MenuWithSlots(int count)
{
    MenuXML::c_Menu menu;
    menu.set_Name(L"Main");
    for (int i = 0; i < count; ++i)
        menu.get_MenuItem(static_cast<std::size_t>(i)).set_MenuItemType(L"cmd" + std::to_wstring(i));
    return menu;
}

TEST_F(XMLFiles, MissingFileGivesAnEmptyRecord)
{
    // A missing path is not an error: LoadXML returns a record with nothing set, and so does a
    // path that is a folder.
    std::unique_ptr<MenuXML::c_Menu> menu(qvx::LoadXML<MenuXML::c_Menu>(Path("absent").string()));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isset_Name());
    EXPECT_FALSE(menu->isset_TargetApp());
    EXPECT_EQ(menu->size_MenuItem(), 0u);

    std::unique_ptr<Settings::c_Settings> folder(qvx::LoadXML<Settings::c_Settings>(env.root().string()));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->size_ProcessNames(), 0u);
}

TEST_F(XMLFiles, OtherRootElementGivesAnEmptyRecord)
{
    // A well-formed file of another kind also loads as an empty record, never as data of the wrong
    // type.
    WriteBytes(Path("wrong"), "<HotKeys TargetApp='x'><HotKey><Menu>m</Menu></HotKey></HotKeys>");
    std::unique_ptr<MenuXML::c_Menu> menu(qvx::LoadXML<MenuXML::c_Menu>(Path("wrong").string()));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isset_ID());
    EXPECT_EQ(menu->size_MenuItem(), 0u);
}

TEST_F(XMLFiles, DocumentBrokenOffKeepsWhatWasRead)
{
    // The file stops inside the fourth MenuItem tag; everything complete before it is kept.
    WriteBytes(Path("broken"), "<Menu>\n\t<Name>Main</Name>\n\t<Description>d</Description>\n"
                               "\t<TargetApp>\n\t\t<Name>Photoshop</Name>\n\t</TargetApp>\n"
                               "\t<MenuItem>a</MenuItem>\n\t<MenuItem>b</MenuItem>\n\t<MenuItem>c</MenuItem>\n\t<MenuIt");
    std::unique_ptr<MenuXML::c_Menu> menu(qvx::LoadXML<MenuXML::c_Menu>(Path("broken").string()));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->get_Name(), L"Main");
    EXPECT_EQ(menu->get_Description(), L"d");
    EXPECT_EQ(menu->get_TargetApp().get_Name(), L"Photoshop");
    ASSERT_EQ(menu->size_MenuItem(), 3u);
    EXPECT_EQ(menu->get_MenuItem(2).get_MenuItemType(), L"c");

    // Here the fourth item's start tag is complete but its text and end tag are missing, and the
    // item is kept with its attribute.
    WriteBytes(Path("broken4"), "<Menu><Name>Main</Name><MenuItem>a</MenuItem><MenuItem>b</MenuItem>"
                                "<MenuItem>c</MenuItem><MenuItem SubmenuID='sub'>d");
    std::unique_ptr<MenuXML::c_Menu> fourth(qvx::LoadXML<MenuXML::c_Menu>(Path("broken4").string()));
    ASSERT_NE(fourth, nullptr);
    ASSERT_EQ(fourth->size_MenuItem(), 4u);
    EXPECT_EQ(fourth->get_MenuItem(3).get_SubmenuID(), L"sub");
}

TEST_F(XMLFiles, SavedMenuHasTheFileForm)
{
    MenuXML::c_Menu menu = MenuWithSlots(2);
    ASSERT_TRUE(qvx::SaveXML(&menu, Path("Main").string()));
    const std::string bytes = ReadBytes(Path("Main"));
    // Saved files start with the Menu root and a tab-indented Name, end with "</Menu>" and one
    // line feed (the last 8 bytes), and contain no carriage returns.
    EXPECT_EQ(bytes.rfind("<Menu>\n\t<Name>", 0), 0u);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), "</Menu>\n");
    EXPECT_EQ(bytes.find('\r'), std::string::npos);

    std::unique_ptr<MenuXML::c_Menu> back(qvx::LoadXML<MenuXML::c_Menu>(Path("Main").string()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_Name(), L"Main");
    ASSERT_EQ(back->size_MenuItem(), 2u);
    EXPECT_EQ(back->get_MenuItem(0).get_MenuItemType(), L"cmd0");
    EXPECT_EQ(back->get_MenuItem(1).get_MenuItemType(), L"cmd1");
}

TEST_F(XMLFiles, RefusedRecordsLeaveTheFileAlone)
{
    WriteBytes(Path("Main"), "old content");
    // Nine slots are refused and the old bytes stay; eight slots are accepted.
    MenuXML::c_Menu nine = MenuWithSlots(9);
    EXPECT_FALSE(qvx::SaveXML(&nine, Path("Main").string()));
    EXPECT_EQ(ReadBytes(Path("Main")), "old content");
    MenuXML::c_Menu eight = MenuWithSlots(8);
    EXPECT_TRUE(qvx::SaveXML(&eight, Path("Main").string()));
    EXPECT_NE(ReadBytes(Path("Main")), "old content");

    WriteBytes(Path("~hotkeys"), "old keys");
    // An empty hot-key table and a null record are both refused without touching the file.
    HotKeys::c_HotKeys empty;
    EXPECT_FALSE(qvx::SaveXML(&empty, Path("~hotkeys").string()));
    EXPECT_FALSE(qvx::SaveXML<HotKeys::c_HotKeys>(nullptr, Path("~hotkeys").string()));
    EXPECT_EQ(ReadBytes(Path("~hotkeys")), "old keys");
}

TEST_F(XMLFiles, UnwritablePlacesGiveFalse)
{
    HotKeys::c_HotKeys table;
    table.append_HotKey();
    // A missing parent folder, a path that is a folder, and an empty path all give false, and the
    // folder is not replaced.
    EXPECT_FALSE(qvx::SaveXML(&table, Path("no-such-folder/~hotkeys").string()));
    fs::create_directory(Path("folder"));
    EXPECT_FALSE(qvx::SaveXML(&table, Path("folder").string()));
    EXPECT_TRUE(fs::is_directory(Path("folder")));
    EXPECT_FALSE(qvx::SaveXML(&table, std::string()));
}

TEST_F(XMLFiles, FailedWriteKeepsTheOldFileWhole)
{
    const std::string old_content = ReadBytes(Fixture("commands.xml"));
    fs::create_directory(Path("set"));
    WriteBytes(Path("set/~commands"), old_content);
    CommandSet::c_CommandSet big;
    // 20000 characters in the set name make the output far larger than the 4096-byte limit set
    // below.
    big.set_SetName(std::wstring(20000, L'x'));

    // The file-size limit makes the write fail part-way, as a full disk would.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ is ignored so that going past the limit fails the write instead of ending the
    // process. The old limit and the old handler are put back before any check runs.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved_ok = qvx::SaveXML(&big, Path("set/~commands").string());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved_ok);
    // The failed save leaves the old file byte for byte and removes its temporary.
    EXPECT_EQ(ReadBytes(Path("set/~commands")), old_content);
    EXPECT_EQ(FilesIn(Path("set")), 1u) << "no temporary file is left";
}

TEST_F(XMLFiles, SavingKeepsTheFileModeAndFollowsLinks)
{
    WriteBytes(Path("real"), "x");
    // Owner read-write and group read are set on the target, and the save goes through the link.
    fs::permissions(Path("real"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(Path("real"), Path("link"));
    HotKeys::c_HotKeys table;
    table.append_HotKey();
    ASSERT_TRUE(qvx::SaveXML(&table, Path("link").string()));
    // The link stays a link, and the target gets the new content while keeping its mode.
    EXPECT_TRUE(fs::is_symlink(Path("link")));
    EXPECT_EQ(ReadBytes(Path("real")).rfind("<HotKeys>", 0), 0u);
    EXPECT_EQ(fs::status(Path("real")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(XMLFiles, ASaveOfTheBytesTheFileHoldsLeavesItUntouched)
{
    fs::create_directory(Path("set"));
    const fs::path file = Path("set") / "Main";
    MenuXML::c_Menu menu = MenuWithSlots(3);
    ASSERT_TRUE(qvx::SaveXML(&menu, file.string()));
    // The file is dated an hour back and its inode is recorded, so a rewrite would show in either.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(file, old);
    const auto inode = [&] {
        struct stat st {};
        stat(file.c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode();

    // Saving the same record again finds the bytes equal and writes nothing: the time and the
    // inode are unchanged.
    EXPECT_TRUE(qvx::SaveXML(&menu, file.string()));
    EXPECT_EQ(fs::last_write_time(file), old);
    EXPECT_EQ(inode(), before) << "the file was replaced";

    // A file that differs, even by one byte at its end or in its length, is written.
    const std::string saved = ReadBytes(file);
    // Three near copies: last byte changed, one byte added at the end, first byte removed. Each is
    // written back to the saved form with a new time.
    for (const std::string& other : { saved.substr(0, saved.size() - 1) + " ", saved + "\n", saved.substr(1) }) {
        WriteBytes(file, other);
        fs::last_write_time(file, old);
        EXPECT_TRUE(qvx::SaveXML(&menu, file.string()));
        EXPECT_EQ(ReadBytes(file), saved);
        EXPECT_NE(fs::last_write_time(file), old);
    }
    EXPECT_EQ(FilesIn(Path("set")), 1u) << "no temporary file is left";

    // Nothing waits on a pipe at the file's place: it is refused as before.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(qvx::SaveXML(&menu, Path("pipe").string()));
}

// Loads a sample, saves it, and requires the saved bytes to equal the sample exactly. It then
// loads that copy and saves again, which must give the same bytes once more, so a format that
// drifts on each pass fails.
template <class T>
void ExpectFileRoundTrip(const fs::path& folder, const std::string& fixture)
{
    std::unique_ptr<T> record(qvx::LoadXML<T>(Fixture(fixture).string()));
    ASSERT_NE(record, nullptr);
    const fs::path copy = folder / fixture;
    ASSERT_TRUE(qvx::SaveXML(record.get(), copy.string())) << fixture;
    EXPECT_EQ(ReadBytes(copy), ReadBytes(Fixture(fixture))) << fixture;
    std::unique_ptr<T> again(qvx::LoadXML<T>(copy.string()));
    ASSERT_NE(again, nullptr);
    const fs::path second = folder / ("2" + fixture);
    ASSERT_TRUE(qvx::SaveXML(again.get(), second.string()));
    EXPECT_EQ(ReadBytes(second), ReadBytes(copy)) << fixture;
}

TEST_F(XMLFiles, EveryFormatLoadsSavesAndLoadsAgainUnchanged)
{
    // One sample per generated format.
    ExpectFileRoundTrip<CommandSet::c_CommandSet>(env.root(), "commands.xml");
    ExpectFileRoundTrip<HotKeys::c_HotKeys>(env.root(), "hotkeys.xml");
    ExpectFileRoundTrip<MenuXML::c_Menu>(env.root(), "menu.xml");
    ExpectFileRoundTrip<Settings::c_Settings>(env.root(), "settings.xml");
    ExpectFileRoundTrip<MenuSkin::c_MenuSkin>(env.root(), "skin.xml");
}

}

namespace {

// A record whose every step throws, as exhausted memory would.
struct Throwing {
    // The constructor throws bad_alloc, so LoadXML fails before any reading and must return null.
    Throwing() { throw std::bad_alloc(); }
    int unmarshal(lmx::c_xml_reader&) { return 0; }
};

// Gives SaveXML an element name, passes its occurrence check and then throws from marshal, so the
// failure comes mid-write.
struct ThrowsOnWrite {
    static constexpr const char* k_element_name = "ThrowsOnWrite";
    bool is_occurs_ok() const { return true; }
    int marshal(lmx::c_xml_writer&, const std::string&) const { throw std::bad_alloc(); }
};

TEST_F(XMLFiles, EscapingExceptionsGiveNullAndFalse)
{
    WriteBytes(Path("file"), "<Throwing/>");
    EXPECT_EQ(qvx::LoadXML<Throwing>(Path("file").string()), nullptr);
    ThrowsOnWrite record;
    EXPECT_FALSE(qvx::SaveXML(&record, Path("file").string()));
    // The escaped exception leaves the existing file as it was.
    EXPECT_EQ(ReadBytes(Path("file")), "<Throwing/>");
}

// Text goes out as the property-list writer writes it: a carriage return survives the round
// trip, and a character XML 1.0 cannot carry fails the save and leaves the old file whole.
TEST_F(XMLFiles, TextXmlCannotCarryFailsTheSaveAndKeepsTheOldFile)
{
    MenuXML::c_Menu menu = MenuWithSlots(1);
    // A carriage return, an ampersand and angle brackets are all legal in XML 1.0 text and
    // round-trip. The CR is written as &#13; so that a parser's line-end handling does not turn it
    // into a line feed.
    menu.set_Name(L"Two\rlines & <more>");
    ASSERT_TRUE(qvx::SaveXML(&menu, Path("Main").string()));
    EXPECT_NE(ReadBytes(Path("Main")).find("Two&#13;lines"), std::string::npos);
    std::unique_ptr<MenuXML::c_Menu> back(qvx::LoadXML<MenuXML::c_Menu>(Path("Main").string()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_Name(), L"Two\rlines & <more>");

    const std::string saved = ReadBytes(Path("Main"));
    const std::size_t files = FilesIn(env.root());
    // Control characters below U+0020 other than tab, LF and CR, the noncharacters U+FFFE and
    // U+FFFF, and an unpaired surrogate are not allowed in XML 1.0.
    for (const std::wstring& bad : { std::wstring(L"a\x01" L"b"), std::wstring(L"\x1F"), std::wstring(L"x\xFFFE"),
             std::wstring(L"x\xFFFF"), std::wstring(L"x\xD800" L"y") }) {
        SCOPED_TRACE(testing::PrintToString(bad));
        MenuXML::c_Menu refused = MenuWithSlots(1);
        refused.set_Name(bad);
        // Each is refused with the old file left whole.
        EXPECT_FALSE(qvx::SaveXML(&refused, Path("Main").string()));
        EXPECT_EQ(ReadBytes(Path("Main")), saved);
        // in an attribute as in an element
        refused.set_Name(L"Main");
        refused.get_MenuItem(0).set_SubmenuID(bad);
        EXPECT_FALSE(qvx::SaveXML(&refused, Path("Main").string()));
        EXPECT_EQ(ReadBytes(Path("Main")), saved);
    }
    EXPECT_EQ(FilesIn(env.root()), files) << "no temporary file is left";
}

// Only groups these tests under their own name; the fixture is the same.
class HostileLocalXMLFiles : public XMLFiles {};

// A file larger than its kind allows is not read: no record, so nothing takes it for an empty
// one and saves over it; a trace line names it. A named pipe reads as a file that cannot be opened.
TEST_F(HostileLocalXMLFiles, HugeFilesGiveNoRecordAndPipesAnEmptyOne)
{
    // The recording tracer keeps each trace line, so the skipped-file messages can be compared
    // word for word.
    auto tracer = ot::MakeRef<trelvo::test::RecordingTracer>(16, 20);
    ot::Tracer::SetTracer(tracer);
    ot::Tracer::SetLevel(20);
    ot::Tracer::Enable(true);
    const std::string head = "<HotKeys TargetApp='Finder'><HotKey><Menu>m</Menu></HotKey></HotKeys>";
    // 5 << 20 = 5242880 bytes, which is over the hot-key limit that the trace reports as 4194304.
    trelvo::test::WriteSparseFile(Path("~hotkeys"), std::uintmax_t(5) << 20, head);
    EXPECT_EQ(qvx::LoadXML<HotKeys::c_HotKeys>(Path("~hotkeys").string(), standin::kMostHotKeysBytes), nullptr);
    // 2 << 30 = 2147483648 bytes, which is over the 8388608-byte limit that applies when no limit
    // is passed.
    trelvo::test::WriteSparseFile(Path("Main"), std::uintmax_t(2) << 30, "<Menu><Name>Main</Name></Menu>");
    EXPECT_EQ(qvx::LoadXML<MenuXML::c_Menu>(Path("Main").string()), nullptr);
    EXPECT_EQ(tracer->lines, (std::vector<std::string> {
        "LoadXML: file [" + Path("~hotkeys").string() + "] skipped: it is larger than 4194304 bytes (5242880)",
        "LoadXML: file [" + Path("Main").string() + "] skipped: it is larger than 8388608 bytes (2147483648)" }));
    // Skipping leaves the large file at its full size.
    EXPECT_EQ(fs::file_size(Path("Main")), std::uintmax_t(2) << 30);

    tracer->lines.clear();
    std::unique_ptr<MenuXML::c_Menu> fromPipe;
    // The load must come back rather than wait on the pipe; it gives an empty record and one trace
    // line.
    EXPECT_TRUE(trelvo::test::ReturnsDespiteNamedPipe(
        Path("pipe"), [&] { fromPipe.reset(qvx::LoadXML<MenuXML::c_Menu>(Path("pipe").string())); }));
    ASSERT_NE(fromPipe, nullptr);
    EXPECT_FALSE(fromPipe->isset_Name());
    EXPECT_EQ(tracer->lines,
        std::vector<std::string> { "LoadXML: file [" + Path("pipe").string() + "] skipped: it is not a regular file" });
    // The tracer is unset so it does not outlive this test.
    ot::Tracer::SetTracer(nullptr);
}

}
