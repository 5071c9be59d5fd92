// A Save that cannot write a file of a menu set, on the window in process driven as a person drives
// it: the set keeps every menu it had, the window stays marked, and Revert, or the next Save once the
// cause is gone, brings the set back whole.

#include "config/orbimenuConfigPane.h"
#include "config/orbimenuMenuMac.h"

#include "EventServerPort.h"
#include "ModelFixture.h"
#include "command_server/command_server_process.h"
#include "shown_window_fixture.h"
#include "support/runtime_support.h"

#include <standin/core/replace_file.h>
#include <standin/core/save_steps.h>
#include <standin/core/write_failure.h>
#include <standin/toolkit.h>
#include <standin/toolkit/sheets.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using DBx::DataBrowser;
using model_test::ReadFile;
using model_test::WriteFile;

// Items of the gear menu and of a menu's hot-key pop-up, from the nib.
constexpr MenuItemIndex kGearEdit = 3, kGearDelete = 4, kSecondDeviceButton = 9;

// "~" plus the name plus ".<number>.tmp": the save's temporary of a name this long is too long.
const std::string kTooLongForItsTemporary(245, 'n');
const std::string kLongestThatSaves(239, 'n');

std::string MenuFile(const std::string& name, const std::string& description)
{
    return "<Menu><Name>" + name + "</Name><Description>" + description
        + "</Description><MenuItem>all.copy</MenuItem></Menu>\n";
}

// The files a folder holds, by name, with what each holds; folders and hidden names left out.
std::map<std::string, std::string> Files(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : model_test::Names(folder))
        if (name[0] != '.' && fs::is_regular_file(fs::symlink_status(folder / name)))
            files[name] = ReadFile(folder / name);
    return files;
}

// The user's set "Safari" (the second of two shipped sets) with the menus Keep (hot key K), Other
// (hot key O) and Gone, shown in a window with its menu bar.
class FailedSaveWindow : public configtest::ShownWindowTest {
protected:
    void TearDown() override
    {
        standin::ClearWriteFailures();
        standin::toolkit::ClearMouseSteps();
        Close();
        standin::toolkit::ClearMenuBar();
        for (auto mount = mounts.rbegin(); mount != mounts.rend(); ++mount)
            umount2(mount->c_str(), MNT_DETACH);
        ConfigWindowTest::TearDown();
    }
    fs::path Set() const { return Settings() / "Safari"; }
    // This test's own view of the mounts, so that it may mount; false, with the reason, where it may not.
    bool MayMount(std::string& why)
    {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = std::string("no mount namespace here: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    // The set folder on a small file system of its own.
    bool MountSmallDisk(std::string& why)
    {
        fs::create_directories(Set());
        if (!MayMount(why))
            return false;
        if (mount("tmpfs", Set().c_str(), "tmpfs", 0, "size=128k") != 0) {
            why = std::string("no small file system here: ") + std::strerror(errno);
            return false;
        }
        mounts.push_back(Set());
        return true;
    }
    // Fills the set's disk with a file the save leaves alone.
    void FillDisk()
    {
        std::ofstream filler(Set() / ".filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }
    // The file bound over itself: it cannot be deleted while the binding stays.
    bool Pin(const std::string& name)
    {
        if (mount((Set() / name).c_str(), (Set() / name).c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        mounts.push_back(Set() / name);
        return true;
    }
    void Unpin()
    {
        for (const fs::path& mount : mounts)
            if (mount != Set())
                umount2(mount.c_str(), MNT_DETACH);
        std::erase_if(mounts, [this](const fs::path& mount) { return mount != Set(); });
    }

    void WriteSavedSet()
    {
        const fs::path menus = app / "Contents/Resources/menus";
        for (const char* set : { "Finder", "Safari" })
            WriteFile(menus / set / "Files", "<Menu><MenuItem>a</MenuItem></Menu>\n");
        WriteFile(menus / "Safari" / "~commands",
            "<CommandSet SetName=\"All\">" + model_test::Command("all.copy", "Copy") + "</CommandSet>\n");
        for (const char* menu : { "Keep", "Other", "Gone" })
            WriteFile(Set() / menu, MenuFile(menu, "saved"));
        WriteFile(Set() / "~hotkeys",
            "<HotKeys TargetApp=\"Safari\">"
            "<HotKey><Menu>Keep</Menu><Key>K</Key><Device>keyboard</Device><Modifier>command</Modifier>"
            "<VirtualKey>40</VirtualKey></HotKey>"
            "<HotKey><Menu>Other</Menu><Key>O</Key><Device>keyboard</Device><Modifier>command</Modifier>"
            "<VirtualKey>31</VirtualKey></HotKey></HotKeys>\n");
    }
    void Open()
    {
        ShowConfigWindow(true);
        ChooseSet(2);
        ASSERT_EQ(configtest::NameOf(DataBrowser::RowOf(Menus().Target())), "Safari");
    }
    void Close()
    {
        if (view && IsValidWindowPtr(window)) {
            DeleteConfigView(view);
            DisposeWindow(window);
        }
        view = nullptr;
    }
    DataBrowser& Menus() const { return *pane->List(orbimenuConfigPane::kMenuList); }

    void Select(const std::string& menu) { PressAt(CellPoint(Menus(), RowNamed(Menus(), menu), kIconAndNameColumn, 30)); }
    void Rename(const std::string& from, const std::string& to)
    {
        Select(from);
        PickFromGear(kGearEdit);
        configtest::TypeKeys(to + "\r");
    }
    void Describe(const std::string& menu, const std::string& text)
    {
        Select(menu);
        configtest::DoubleClickAtWindowPoint(window, CellPoint(Menus(), RowNamed(Menus(), menu), 'text', 20));
        standin::events::RunUntilIdle();
        configtest::TypeKeys(text + "\r");
    }
    void Add(const std::string& menu)
    {
        PressAt(Centre('Mod+', 0));
        configtest::TypeKeys(menu + "\r");
    }
    void Delete(const std::string& menu)
    {
        Select(menu);
        PickFromGear(kGearDelete);
    }
    void GiveDeviceButton(const std::string& menu)
    {
        standin::toolkit::QueuePopUpChoice(kSecondDeviceButton);
        PressAt(CellPoint(Menus(), RowNamed(Menus(), menu), 'hotk', 20));
    }
    void Save() { configtest::PickFromMenuBar('save'); }
    void Revert()
    {
        configtest::PickFromMenuBar('rvrt');
        ASSERT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandOK));
        standin::events::RunUntilIdle();
    }

    // The menus the list shows (the separator left out), each with the hot key it shows.
    std::map<std::string, std::string> Listed() const
    {
        std::map<std::string, std::string> menus;
        for (DataBrowserTableViewRowIndex index = 0; Menus()[index]; ++index)
            if (auto* menu = dynamic_cast<orbimenuMenuMac*>(Menus()[index]); menu && !configtest::NameOf(menu).empty()) {
                const PPx::CFString key(menu->CopyText(orbimenuMenuMac::HotKeyTag(), Menus()), PPx::retain_No);
                menus[configtest::NameOf(menu)] = standin::cf::ToUtf8(key.Get());
            }
        return menus;
    }
    // The key of the menu's record in the set's saved hot keys; "(none)" without a record.
    std::string SavedHotKey(const std::string& menu) const
    {
        const std::string text = ReadFile(Set() / "~hotkeys");
        const std::size_t name = text.find("<Menu>" + menu + "</Menu>");
        if (name == std::string::npos)
            return "(none)";
        const std::size_t end = text.find("</HotKey>", name);
        const std::size_t key = text.find("<Key>", text.rfind("<HotKey>", name));
        return key == std::string::npos || key > end ? "" : text.substr(key + 5, text.find("</Key>", key) - key - 5);
    }

    std::vector<fs::path> mounts;
};

// What makes the set folder's file of the renamed menu unwritable.
enum class Cause { FullDisk, FolderInItsPlace, NameTooLongForItsTemporary };
enum class Then { Revert, SaveOnceTheCauseIsGone };

struct FailedSaveCase {
    Cause cause;
    Then then;
};

std::string CaseName(const FailedSaveCase& c)
{
    const char* causes[] = { "FullDisk", "FolderInItsPlace", "NameTooLongForItsTemporary" };
    return std::string(causes[int(c.cause)]) + (c.then == Then::Revert ? "_Revert" : "_SaveOnceTheCauseIsGone");
}

void PrintTo(const FailedSaveCase& c, std::ostream* out) { *out << CaseName(c); }

class FailedSaveOfARename : public FailedSaveWindow, public ::testing::WithParamInterface<FailedSaveCase> {};

}

// Keep renamed "Pending" with Return (the long name put into the working copy behind the window's
// back, as a rename once could), Other's description typed, then File > Save while the set folder's
// file of the new name cannot be written.
TEST_P(FailedSaveOfARename, LeavesTheSetAsSavedUntilRevertOrTheNextSave)
{
    const FailedSaveCase c = GetParam();
    std::string why;
    if (c.cause == Cause::FullDisk && !MountSmallDisk(why))
        GTEST_SKIP() << why;
    WriteSavedSet();
    const std::map<std::string, std::string> saved = Files(Set());
    Open();
    const std::string renamed = c.cause == Cause::NameTooLongForItsTemporary ? kTooLongForItsTemporary : "Pending";
    if (c.cause == Cause::NameTooLongForItsTemporary)
        fs::rename(Set() / "~temp/Keep", Set() / "~temp" / renamed);
    else
        Rename("Keep", renamed);
    ASSERT_TRUE(fs::exists(Set() / "~temp" / renamed)) << "the rename in the working copy";
    Describe("Other", "typed");
    if (c.cause == Cause::FullDisk)
        FillDisk();
    if (c.cause == Cause::FolderInItsPlace)
        fs::create_directory(Set() / renamed);

    testing::internal::CaptureStderr();
    Save();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not save \"" + (Set() / renamed).string() + "\""), std::string::npos) << said;
    EXPECT_TRUE(IsWindowModified(window));
    EXPECT_EQ(Files(Set()), saved) << "the set is as it was saved, Keep in it";

    switch (c.cause) {
    case Cause::FullDisk: fs::remove(Set() / ".filler"); break;
    case Cause::FolderInItsPlace: fs::remove(Set() / renamed); break;
    case Cause::NameTooLongForItsTemporary: break;
    }
    if (c.then == Then::Revert) {
        Revert();
        EXPECT_FALSE(IsWindowModified(window));
        const std::map<std::string, std::string> listed = Listed();
        EXPECT_EQ(model_test::Names(Set() / "~temp"), (std::set<std::string> { "Gone", "Keep", "Other", "~hotkeys" }));
        ASSERT_TRUE(listed.count("Keep"));
        EXPECT_FALSE(listed.count(renamed));
        EXPECT_NE(listed.at("Keep").find('K'), std::string::npos) << "Keep's hot key came back with it";
        // What a later edit's Save commits is the set as saved.
        Describe("Gone", "later");
        Save();
        EXPECT_FALSE(IsWindowModified(window));
        EXPECT_EQ(ReadFile(Set() / "Keep"), saved.at("Keep"));
        EXPECT_EQ(ReadFile(Set() / "Other"), saved.at("Other"));
        EXPECT_EQ(SavedHotKey("Keep"), "K");
        return;
    }
    // The name too long goes when a name that fits takes its place.
    const std::string fits = c.cause == Cause::NameTooLongForItsTemporary ? kLongestThatSaves : renamed;
    if (fits != renamed)
        fs::rename(Set() / "~temp" / renamed, Set() / "~temp" / fits);
    Save();
    EXPECT_FALSE(IsWindowModified(window));
    EXPECT_FALSE(fs::exists(Set() / "Keep"));
    EXPECT_NE(ReadFile(Set() / fits).find("<MenuItem>all.copy</MenuItem>"), std::string::npos);
    EXPECT_NE(ReadFile(Set() / "Other").find("typed"), std::string::npos);
    if (c.cause != Cause::NameTooLongForItsTemporary) {
        EXPECT_EQ(SavedHotKey(fits), "K");
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedSaveOfARename,
    ::testing::Values(FailedSaveCase { Cause::FullDisk, Then::Revert },
        FailedSaveCase { Cause::FullDisk, Then::SaveOnceTheCauseIsGone },
        FailedSaveCase { Cause::FolderInItsPlace, Then::Revert },
        FailedSaveCase { Cause::FolderInItsPlace, Then::SaveOnceTheCauseIsGone },
        FailedSaveCase { Cause::NameTooLongForItsTemporary, Then::Revert },
        FailedSaveCase { Cause::NameTooLongForItsTemporary, Then::SaveOnceTheCauseIsGone }),
    [](const ::testing::TestParamInfo<FailedSaveCase>& info) { return CaseName(info.param); });

namespace {

// A set edited every way a Save writes, puts in place or deletes a file of it: Keep and Other swap
// names (so each hot key follows its menu), Parent and Child, the menu its slot opens, renamed,
// "Added" made with "+", the new Keep described and given a device button, Gone deleted.
class FailedSaveOfEveryEdit : public FailedSaveWindow {
protected:
    void WriteSavedSetWithASubmenu()
    {
        fs::remove_all(Set());
        WriteSavedSet();
        WriteFile(Set() / "Parent", "<Menu><Name>Parent</Name><MenuItem SubmenuID=\"Child\">all.copy</MenuItem></Menu>\n");
        WriteFile(Set() / "Child", MenuFile("Child", "opened by Parent"));
    }
    void OpenAndEdit()
    {
        Close();
        WriteSavedSetWithASubmenu();
        Open();
        Rename("Keep", "Tmp");
        Rename("Other", "Keep");
        Rename("Tmp", "Other");
        Rename("Parent", "Parent 2");
        Rename("Child", "Child 2");
        Add("Added");
        Describe("Keep", "typed");
        GiveDeviceButton("Keep");
        Delete("Gone");
        ASSERT_EQ(Names(Listed()), (std::set<std::string> { "Added", "Child 2", "Files", "Keep", "Other", "Parent 2" }));
    }
    static std::set<std::string> Names(const std::map<std::string, std::string>& files)
    {
        std::set<std::string> names;
        for (const auto& file : files)
            names.insert(file.first);
        return names;
    }
    // What a save leaves beside the set's files when it does not finish its work: its temporaries and
    // its hidden bookkeeping.
    std::set<std::string> LeftBehind() const
    {
        std::set<std::string> names;
        for (const std::string& name : model_test::Names(Set()))
            if (name[0] == '.' || standin::IsSaveTemporary(name))
                names.insert(name);
        return names;
    }
    // Each file of the set with its mode.
    std::map<std::string, fs::perms> Modes() const
    {
        std::map<std::string, fs::perms> modes;
        for (const auto& [name, text] : Files(Set()))
            modes[name] = fs::symlink_status(Set() / name).permissions();
        return modes;
    }
    // The Save completed: the set is the edited one, whole, and nothing else.
    void ExpectEditedSetSaved()
    {
        EXPECT_FALSE(IsWindowModified(window));
        EXPECT_EQ(Names(Files(Set())), (std::set<std::string> { "Added", "Child 2", "Keep", "Other", "Parent 2", "~hotkeys" }));
        EXPECT_NE(ReadFile(Set() / "Keep").find("typed"), std::string::npos) << "the menu saved as Other before";
        EXPECT_EQ(ReadFile(Set() / "Other").find("typed"), std::string::npos);
        EXPECT_NE(ReadFile(Set() / "Parent 2").find("<MenuItem"), std::string::npos);
        EXPECT_EQ(SavedHotKey("Other"), "K") << "Keep's hot key followed it to its new name";
        EXPECT_EQ(SavedHotKey("Keep"), "2") << "the second device button";
        EXPECT_EQ(LeftBehind(), std::set<std::string>());
    }
    // The edits made, a Save while `cause` holds, then Revert or another Save once the cause is gone;
    // whether the first Save failed. A Save that fails leaves the set exactly as it was saved, and says
    // `why`.
    bool FailSaveThen(Then then, const std::function<void()>& cause, const std::function<void()>& removeCause,
        const std::string& why)
    {
        OpenAndEdit();
        const std::map<std::string, std::string> saved = Files(Set());
        const std::map<std::string, fs::perms> modes = Modes();
        cause();
        testing::internal::CaptureStderr();
        Save();
        const std::string said = testing::internal::GetCapturedStderr();
        removeCause();
        const bool failed = IsWindowModified(window);
        if (failed) {
            EXPECT_NE(said.find("could not save"), std::string::npos) << said;
            EXPECT_NE(said.find(why), std::string::npos) << said;
            EXPECT_EQ(Files(Set()), saved) << "a failed Save leaves the set as it was saved";
            EXPECT_EQ(Modes(), modes);
            EXPECT_EQ(LeftBehind(), std::set<std::string>());
            if (then == Then::Revert)
                ExpectRevertedTo(saved);
            else
                Save();
        }
        if (then == Then::SaveOnceTheCauseIsGone || !failed)
            ExpectEditedSetSaved();
        return failed;
    }
    // Revert shows every menu of the set on disk, each with its hot key, and leaves the disk alone.
    void ExpectRevertedTo(const std::map<std::string, std::string>& onDisk)
    {
        Revert();
        EXPECT_FALSE(IsWindowModified(window));
        EXPECT_EQ(Files(Set()), onDisk) << "a revert writes no set folder";
        ExpectListed(onDisk);
    }
    // The list shows the menus of the set on disk and the shipped one, each with its hot key.
    void ExpectListed(const std::map<std::string, std::string>& onDisk)
    {
        std::set<std::string> menus { "Files" };
        for (const auto& [name, text] : onDisk)
            if (name[0] != '~')
                menus.insert(name);
        const std::map<std::string, std::string> listed = Listed();
        EXPECT_EQ(Names(listed), menus);
        for (const std::string& menu : menus)
            if (SavedHotKey(menu) != "(none)" && !SavedHotKey(menu).empty() && listed.count(menu)) {
                EXPECT_NE(listed.at(menu), "None") << menu << " lost its hot key";
            }
    }
};

}

// Each write of one Save made to fail in turn (a full disk or a refused file would fail it so), each
// put of the written files in their places (a mount held over a file, a read-only remount), then each
// of its deletions and a replaced file held by a mount: after each failure the set is exactly as it
// was saved and the window stays marked; Revert then shows the set as saved, and the next Save saves
// it whole.
TEST_F(FailedSaveOfEveryEdit, EachWritePutOrDeletionFailingInTurnLeavesTheSetAsSaved)
{
    struct Failing {
        const char* what;
        void (*arm)(const std::string& folder, unsigned passing);
        const char* said;
    };
    for (const Failing failing : { Failing { "write", standin::FailWriteIntoAfter, "cannot write it whole" },
             Failing { "put", standin::FailPutIntoAfter,
                 "cannot put it in its place; the set was not saved: it is as it was last saved" } }) {
        // The steps counted: the Save that lets them all through completes.
        int step = 0;
        for (bool failed = true; failed && !HasFatalFailure(); step += failed)
            for (Then then : { Then::Revert, Then::SaveOnceTheCauseIsGone }) {
                SCOPED_TRACE(std::string(failing.what) + " " + std::to_string(step)
                    + (then == Then::Revert ? ", then Revert" : ", then Save"));
                const auto fail = [&] { failing.arm(Set().string(), unsigned(step)); };
                failed = FailSaveThen(then, fail, [] { standin::ClearWriteFailures(); }, failing.said);
                if (!failed)
                    break;
            }
        EXPECT_EQ(step, 6) << failing.what << "s: Keep, Other, Parent 2, Child 2, Added and the hot keys";
    }

    std::string why;
    if (!MayMount(why))
        GTEST_SKIP() << "the failing deletions need their files held by a mount: " << why;
    struct Pinned {
        const char* file;
        const char* said;
    };
    for (const Pinned pinned : { Pinned { "Parent", "cannot delete it" }, Pinned { "Gone", "cannot delete it" },
             Pinned { "Other", "cannot put it in its place" } })
        for (Then then : { Then::Revert, Then::SaveOnceTheCauseIsGone }) {
            SCOPED_TRACE(std::string(pinned.file) + " held" + (then == Then::Revert ? ", then Revert" : ", then Save"));
            bool held = false;
            EXPECT_TRUE(FailSaveThen(then, [&] { held = Pin(pinned.file); }, [&] { Unpin(); },
                "\"" + (Set() / pinned.file).string() + "\": " + pinned.said));
            ASSERT_TRUE(held);
        }
}

namespace {

// The status of a child process, waited for a minute at most (then killed, and the test fails).
int WaitFor(pid_t child)
{
    int status = 0;
    for (int waited = 0; waited < 6000; ++waited) {
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the saving window did not end within a minute";
    return status;
}

}

// A Save ended as kill -9 or a crash ends it, at each of its steps: while it writes the files, while
// it puts them in place, while it removes. The window opened next finds the set exactly as last
// saved or exactly as the new Save, shows it so, leaves nothing of that Save behind, and tells the
// background program of the set when it mended it.
TEST_F(FailedSaveOfEveryEdit, ASaveKilledAtAnyStepLeavesTheSetAsSavedOrAsTheNewSave)
{
    const int port = runtime_test::FreePort();
    runtime_test::WritePortPreference(env, qvx::kDeviceEventServerAppId, qvx::kDeviceEventServerPort, port);
    command_server::testing::CommandServerProcess backgroundProgram("Event server", port);
    const auto toldOfSafari = [&] {
        const std::vector<std::string> requests = backgroundProgram.Requests();
        return std::count(requests.begin(), requests.end(), "<update_cfg>Safari</update_cfg>");
    };

    OpenAndEdit();
    Save();
    ASSERT_FALSE(IsWindowModified(window));
    const std::map<std::string, std::string> edited = Files(Set());
    Close();
    WriteSavedSetWithASubmenu();
    const std::map<std::string, std::string> saved = Files(Set());

    std::map<std::string, int> found;
    int step = 1;
    for (bool killed = true; killed && !HasFailure(); ++step) {
        SCOPED_TRACE("ended at step " + std::to_string(step));
        WriteSavedSetWithASubmenu();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The window of a process of its own, edited and saved, and ended at this step.
            OpenAndEdit();
            standin::EndProcessAtSaveStep(unsigned(step));
            Save();
            _exit(IsWindowModified(window) ? 1 : 0);
        }
        const int status = WaitFor(child);
        killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
        // Ended once the Save's record was written: the window mends the set.
        const bool cutShort = fs::exists(Set() / ".~saving/record") || fs::exists(Set() / ".~saved");
        const auto toldBefore = toldOfSafari();

        Open();
        const std::map<std::string, std::string> now = Files(Set());
        EXPECT_TRUE(now == saved || now == edited) << "a mix: " << testing::PrintToString(Names(now));
        ++found[now == saved ? "as saved" : "as the new Save"];
        EXPECT_EQ(LeftBehind(), std::set<std::string>());
        ExpectListed(now);
        EXPECT_FALSE(IsWindowModified(window));
        if (cutShort)
            EXPECT_TRUE(trelvo::test::WaitUntil([&] { return toldOfSafari() > toldBefore; }))
                << "the background program was not told of the mended set";
        else
            EXPECT_EQ(toldOfSafari(), toldBefore);
        Close();
    }
    // The writes of the six files, then for each put and deletion and the Save's own record.
    EXPECT_GE(step, 20);
    EXPECT_GE(found["as saved"], 10);
    EXPECT_GE(found["as the new Save"], 2);
}
