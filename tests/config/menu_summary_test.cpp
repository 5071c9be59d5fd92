/*
 * Exercises qvx::OrbimenuSummary end to end. SetUp builds a bundle holding the summary script and
 * the logo inside a temporary environment. Most tests then put a shell-script "perl" first on
 * PATH, which logs its arguments and writes the page to the per-user temporary name. generate() is
 * checked for how it calls the script, copies the temporary page to the destination and opens it,
 * and how it handles a missing logo or script, no output, leftover or foreign entries at the
 * temporary name, a script past the time limit and a page that grows too large. PATH, the
 * FAKE_PERL_* variables and the temporary file are shared by the whole process, so TearDown
 * restores or removes them; the last tests run the real script and check its HTML with XML::LibXML
 * and a headless browser.
 */
#include "config/OrbimenuSummary.h"

#include "MenuBundle.h"
#include "standin/launch.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so each child gets this process's current environment, including the PATH
// and FAKE_PERL_* values the tests set with setenv.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, since nothing
// is read from an unopened buffer.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates any missing parent folders first, then replaces any existing file with exactly `text`.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Utf8(CFStringRef text)
{
    return standin::cf::ToUtf8(text);
}

// Runs a program (found on the search path) with its standard output going to `output` (none when
// empty); the exit status, or -1 when it could not be started or was killed.
int RunProgram(const std::vector<std::string>& arguments, const fs::path& output = {})
{
    // argv needs non-const char pointers, so the strings are copied and pointed into; `copies`
    // must outlive the spawn.
    std::vector<std::string> copies(arguments);
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    // The 'p' form looks argv[0] up on PATH, so whatever program comes first on PATH is the one
    // run.
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // Retries only when a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal counts as -1, the same as a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Where the summaries of this process's user are written.
fs::path OurTemporary()
{
    // The per-uid temporary page name; the fake perls write to the same /tmp name, built from `id
    // -u`.
    return Utf8(qvx::OrbimenuSummary::TemporaryPathFor(getuid()).UseRef());
}

// A core bundle holding the summary script and the logo, in a temporary HOME.
class MenuSummaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bundle lives under the environment's root, so every test starts from a fresh copy.
        resources = menus_test::MakeCurrentBundle(env.root() / "Trelvo orbimenu.bundle");
        fs::create_directories(resources / "menu-summary");
        fs::copy_file(fs::path(CORE_RESOURCES) / "menu-summary" / "menu-summary-gen.pl",
            resources / "menu-summary" / "menu-summary-gen.pl");
        fs::copy_file(fs::path(CORE_RESOURCES) / "Trelvo.png", resources / "Trelvo.png");
        // Clears a page left by an earlier test, because the fake perl's noclobber redirect would
        // otherwise refuse to create it.
        fs::remove(OurTemporary());
        // Forgets earlier opened URLs so that OpenedURLs() holds only this test's.
        standin::launch::ResetRecords();
    }
    void TearDown() override
    {
        // Set only when UseFakePerl or the slow-script test changed PATH.
        if (!savedPath.empty())
            setenv("PATH", savedPath.c_str(), 1);
        unsetenv("FAKE_PERL_LOG");
        unsetenv("FAKE_PERL_PAGE");
        fs::remove(OurTemporary());
    }
    // Puts a "perl" first on the search path that writes its argument count and arguments, one a
    // line, to `perlLog`, and makes the temporary file with `page` as a script would (nothing
    // when `page` is empty).
    void UseFakePerl(const std::string& page)
    {
        const fs::path folder = env.root() / "fake-bin";
        fs::create_directories(folder);
        // The script logs its argument count and arguments. It exits before writing when
        // FAKE_PERL_PAGE is empty, and otherwise creates the page with mode 0600 (umask 077) under
        // set -C, which refuses to write over an existing entry.
        WriteText(folder / "perl",
            "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$FAKE_PERL_LOG\"\n"
            "[ -z \"$FAKE_PERL_PAGE\" ] && exit 0\n"
            "umask 077; set -C\nprintf '%s' \"$FAKE_PERL_PAGE\" > \"/tmp/Trelvoorbimenu-Summary$(id -u).html\"\n");
        // owner_all gives the owner execute permission, so the file can be run as a program.
        fs::permissions(folder / "perl", fs::perms::owner_all);
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // Prepended so that this perl is found before any real one.
        setenv("PATH", (folder.string() + ":" + savedPath).c_str(), 1);
        setenv("FAKE_PERL_LOG", perlLog.c_str(), 1);
        if (page.empty())
            unsetenv("FAKE_PERL_PAGE");
        else
            setenv("FAKE_PERL_PAGE", page.c_str(), 1);
    }
    fs::path Script() const { return resources / "menu-summary" / "menu-summary-gen.pl"; }
    // The user's menus of the fixture, and the shipped menus, in place.
    void UseFixtureMenus()
    {
        // Copies the fixture home and the shipped menus, recursively and overwriting, so the real
        // script has menus to read.
        fs::copy(SUMMARY_HOME, env.home(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy(fs::path(CORE_RESOURCES) / "menus", resources / "menus",
            fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    trelvo::test::TempEnvironment env;
    fs::path resources;
    // Initialised from `env`, which is declared above it and so is already constructed.
    fs::path perlLog = env.root() / "perl.log";
    std::string savedPath;
};

using MenuSummary = MenuSummaryTest;

TEST_F(MenuSummary, RunsTheScriptWithTheLogoAndCopiesItsPageToTheDestination)
{
    UseFakePerl("<html>page</html>");
    // Spaces and quotes reach the script and the copy untouched; an older destination is replaced.
    const fs::path destination = env.root() / "my \"menus\" 'summary'.html";
    // Longer than the new page, so a copy that did not truncate would leave its tail behind.
    WriteText(destination, "an older summary that is much longer than the new one");
    qvx::OrbimenuSummary summary{PPx::FSObject(destination.string())};
    EXPECT_EQ(summary.generate(), 0);

    // Two arguments: the script's path, then the logo's path.
    EXPECT_EQ(ReadText(perlLog), "2\n" + Script().string() + "\n" + (resources / "Trelvo.png").string() + "\n");
    EXPECT_EQ(ReadText(destination), "<html>page</html>");
    const auto opened = standin::launch::OpenedURLs();
    ASSERT_EQ(opened.size(), 1u);
    // The opened URL is turned back into a POSIX path, so it must name the destination with its
    // quotes and spaces intact.
    const PPx::CFURL url(CFURLCreateWithString(nullptr, PPx::CFString(opened[0]).UseRef(), nullptr), PPx::retain_No);
    EXPECT_EQ(Utf8(PPx::CFString(CFURLCopyFileSystemPath(url.UseRef(), kCFURLPOSIXPathStyle), PPx::retain_No).UseRef()),
        destination.string());
}

TEST_F(MenuSummary, WithoutTheLogoTheScriptGetsNoArgumentAndTheLineSaysSo)
{
    UseFakePerl("<html>page</html>");
    // Without the logo, generate still succeeds and runs the script with the script path only.
    fs::remove(resources / "Trelvo.png");
    const fs::path destination = env.root() / "summary.html";
    qvx::OrbimenuSummary summary{PPx::FSObject(destination.string())};
    testing::internal::CaptureStderr();
    const int result = summary.generate();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_NE(errors.find("Trelvo: [83] Unable to find the logo image while constructing the Orbimenu Summary\n"),
        std::string::npos)
        << errors;
    // Argument count 1: the script path alone.
    EXPECT_EQ(ReadText(perlLog), "1\n" + Script().string() + "\n");
}

TEST_F(MenuSummary, WithoutTheScriptNothingIsRunOrOpened)
{
    UseFakePerl("<html>page</html>");
    fs::remove(Script());
    qvx::OrbimenuSummary summary{PPx::FSObject((env.root() / "summary.html").string())};
    // generate is expected to throw, rather than return a status, when the script is missing.
    try {
        summary.generate();
        ADD_FAILURE() << "no error";
    } catch (const PPx::RuntimeError& error) {
        EXPECT_EQ(error.What(), PPx::err_NilCFReference);
    }
    // No log, no page and no opened URL show that the failure comes before perl runs.
    EXPECT_FALSE(fs::exists(perlLog));
    EXPECT_FALSE(fs::exists(env.root() / "summary.html"));
    EXPECT_TRUE(standin::launch::OpenedURLs().empty());
}

// An older page of the same user is never passed off as the new one.
TEST_F(MenuSummary, AScriptThatWritesNothingFailsEvenWithAnOlderTemporaryFile)
{
    UseFakePerl("");
    // An older page left at this user's temporary name, as if from an earlier run.
    WriteText(OurTemporary(), "<html>older</html>");
    const fs::path destination = env.root() / "summary.html";
    qvx::OrbimenuSummary summary{PPx::FSObject(destination.string())};
    testing::internal::CaptureStderr();
    const int result = summary.generate();
    testing::internal::GetCapturedStderr();
    // -1 because the script produced no page; the older page must be neither copied nor left
    // behind.
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(fs::exists(perlLog));
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(fs::exists(OurTemporary()));
}

// A link the user left at the temporary name is removed, never written or read through.
TEST_F(MenuSummary, AnOwnLeftoverLinkIsRemovedNotFollowed)
{
    UseFakePerl("<html>new</html>");
    const fs::path victim = env.root() / "victim";
    WriteText(victim, "keep me");
    // A link at the temporary name, pointing to a file that must keep its text.
    fs::create_symlink(victim, OurTemporary());
    const fs::path destination = env.root() / "summary.html";
    qvx::OrbimenuSummary summary{PPx::FSObject(destination.string())};
    // Under the fake perl's set -C, a link left in place would stop the write, so success shows
    // that the link was removed first.
    EXPECT_EQ(summary.generate(), 0);
    EXPECT_EQ(ReadText(victim), "keep me");
    EXPECT_EQ(ReadText(destination), "<html>new</html>");
    // symlink_status looks at the entry itself, not at what a link points to.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(OurTemporary())));
}

// Another user can plant a file or a link at this user's temporary name in "/tmp".
TEST_F(MenuSummary, AnEntryOfAnotherUserRefusesTheRun)
{
    // Giving an entry to another uid needs root, so without root the test is skipped.
    if (getuid() != 0)
        GTEST_SKIP() << "planting an entry owned by another user needs root";
    // Any uid other than this process's serves here; the checks only compare against it.
    const uid_t stranger = 65534;
    const fs::path target = env.root() / "target";
    WriteText(target, "the stranger's target");
    // Runs once with a plain file and once with a link to `target`.
    for (const bool link : { false, true }) {
        SCOPED_TRACE(link ? "link" : "file");
        UseFakePerl("<html>new</html>");
        // Cleared each round so that an existing log could only come from this round's run.
        fs::remove(perlLog);
        standin::launch::ResetRecords();
        if (link)
            fs::create_symlink(target, OurTemporary());
        else
            WriteText(OurTemporary(), "<html>planted</html>");
        // lchown changes the owner of the link itself and leaves `target` as it was.
        ASSERT_EQ(lchown(OurTemporary().c_str(), stranger, stranger), 0);
        const fs::path destination = env.root() / "summary.html";
        qvx::OrbimenuSummary summary{PPx::FSObject(destination.string())};
        testing::internal::CaptureStderr();
        const int result = summary.generate();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, -1);
        EXPECT_NE(errors.find("is not this user's summary file"), std::string::npos) << errors;
        // The refusal comes before the script runs, so nothing is written or opened.
        EXPECT_FALSE(fs::exists(perlLog));
        EXPECT_FALSE(fs::exists(destination));
        EXPECT_TRUE(standin::launch::OpenedURLs().empty());
        struct stat info {};
        // lstat shows the planted entry as it was, with the same owner and the same kind.
        ASSERT_EQ(lstat(OurTemporary().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, stranger);
        EXPECT_EQ(S_ISLNK(info.st_mode), link);
        EXPECT_EQ(ReadText(target), "the stranger's target");
        fs::remove(OurTemporary());
    }
}

// A script that does not end holds the window no longer than the time limit: it is stopped with a
// line, and no page comes of it, not even the part it had written.
TEST_F(MenuSummary, AScriptThatRunsTooLongIsStoppedWithALine)
{
    const fs::path folder = env.root() / "slow-bin";
    const fs::path pidFile = env.root() / "perl.pid";
    // It has begun its page when it stops answering.
    WriteText(folder / "perl",
        "#!/bin/sh\necho $$ > \"$SLOW_PERL_PID\"\n"
        "umask 077; set -C\nprintf '<html>half' > \"/tmp/Trelvoorbimenu-Summary$(id -u).html\"\nexec sleep 60\n");
    fs::permissions(folder / "perl", fs::perms::owner_all);
    savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (folder.string() + ":" + savedPath).c_str(), 1);
    setenv("SLOW_PERL_PID", pidFile.c_str(), 1);
    // A static setting: it is lowered for this test and put back right after generate returns,
    // before any ASSERT could leave it changed for later tests.
    qvx::OrbimenuSummary::SetScriptTimeLimit(0.5);
    const fs::path destination = env.root() / "summary.html";
    qvx::OrbimenuSummary summary{PPx::FSObject(destination.string())};
    testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    const int result = summary.generate();
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string errors = testing::internal::GetCapturedStderr();
    qvx::OrbimenuSummary::SetScriptTimeLimit(qvx::OrbimenuSummary::kScriptTimeLimit);
    unsetenv("SLOW_PERL_PID");
    EXPECT_EQ(result, -1);
    // Well below the script's 60-second sleep, so the script must have been stopped rather than
    // waited out.
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_NE(errors.find("The Orbimenu Summary was not written within 0.5 seconds; its script was stopped"),
        std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(destination));
    // Even the half page the script had written is removed.
    EXPECT_FALSE(fs::exists(OurTemporary()));
    const pid_t script = std::atoi(ReadText(pidFile).c_str());
    ASSERT_GT(script, 0);
    // Signal 0 sends nothing; kill fails when no such process exists any longer.
    EXPECT_NE(kill(script, 0), 0);
}

// Menus whose slots open each other: each submenu file is shown once, where it is first named, and
// linked from every later mention; a page that would pass the bound stops with a line.
TEST_F(MenuSummary, NestedMenusAreShownOnceAndThePageIsBounded)
{
    UseFixtureMenus();
    const fs::path set = env.home() / "Library/Preferences/Trelvo orbimenu Preferences/Loops";
    constexpr int kMenus = 4;
    // Menu k opens menu k%4+1 in all 8 slots: Loop1 to Loop2, Loop2 to Loop3, Loop3 to Loop4 and
    // Loop4 back to Loop1, a cycle.
    for (int k = 1; k <= kMenus; ++k) {
        std::string menu = "<Menu><Name>Loop" + std::to_string(k) + "</Name>";
        for (int slot = 0; slot < 8; ++slot)
            menu += "<MenuItem SubmenuID=\"Loop" + std::to_string(k % kMenus + 1) + "\">copy</MenuItem>";
        WriteText(set / ("Loop" + std::to_string(k)), menu + "</Menu>");
    }
    const fs::path big = env.home() / "Library/Preferences/Trelvo orbimenu Preferences/Zebra";
    // 1500 KiB each, which is 1,536,000 bytes. Two make 3,072,000, under the 4,194,304-byte bound,
    // while a third would make 4,608,000, over it, so only two Big menus fit.
    const std::string description(1500 * 1024, 'd');
    for (const char* name : { "Big1", "Big2", "Big3", "Big4" })
        WriteText(big / name, std::string("<Menu><Description>") + description + "</Description></Menu>");
    const fs::path destination = env.root() / "summary.html";
    qvx::OrbimenuSummary summary{PPx::FSObject(destination.string())};
    ASSERT_EQ(summary.generate(), 0);

    const std::string page = ReadText(destination);
    // 4 << 20 is 4,194,304 bytes, with 16384 more allowed beyond it.
    EXPECT_LE(page.size(), (std::size_t(4) << 20) + 16384);
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t found = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++found;
        return found;
    };
    const auto from = page.find("<h2>Loops</h2>");
    ASSERT_NE(from, std::string::npos);
    // Takes the text from the Loops heading to the next <h2>, or to the end when none follows.
    const std::string loops = page.substr(from, page.find("<h2>", from + 1) - from);
    // Each menu's slots show as a menu and once more where the menu is first named as a submenu;
    // every other of their 8 mentions each is a link.
    EXPECT_EQ(count(loops, "<ol class=\"slots\" id=\"submenu-"), std::size_t(kMenus));
    // 4 menus are each shown twice with 8 slots that name a submenu, giving 64 mentions; the 4
    // first namings expand and the other 60 are links.
    EXPECT_EQ(count(loops, "<a class=\"see\" href=\"#submenu-"), std::size_t(2 * kMenus * 8 - kMenus));
    EXPECT_EQ(count(page, "<h3>Big"), 2u);
    EXPECT_NE(page.find("The summary stops here: the whole of it would be larger than 4 MB."), std::string::npos);
}

TEST_F(MenuSummary, EachUserHasATemporaryFileOfTheirOwn)
{
    EXPECT_EQ(Utf8(qvx::OrbimenuSummary::TemporaryPathFor(501).UseRef()), "/tmp/Trelvoorbimenu-Summary501.html");
    // 5010 shares 501's leading digits, yet must give a different name.
    EXPECT_NE(Utf8(qvx::OrbimenuSummary::TemporaryPathFor(501).UseRef()),
        Utf8(qvx::OrbimenuSummary::TemporaryPathFor(5010).UseRef()));
}

TEST_F(MenuSummary, APathDestinationIsTrimmedAndItsTildeExpanded)
{
    UseFakePerl("<html>page</html>");
    fs::create_directories(env.home());
    // Leading spaces and the trailing newline are trimmed, and ~ becomes the environment's home,
    // which must exist.
    qvx::OrbimenuSummary summary(PPx::CFString("  ~/my summary.html\n").UseRef());
    EXPECT_EQ(summary.generate(), 0);
    EXPECT_EQ(ReadText(env.home() / "my summary.html"), "<html>page</html>");
}

// The real script over the fixture's menus: a page an HTML parser takes without an error, holding
// the imported texts as text only.
TEST_F(MenuSummary, TheScriptListsTheMenusAndKeepsTheirTextsInert)
{
    // No fake perl here, so the real script runs under the system perl.
    UseFixtureMenus();
    const fs::path destination = env.root() / "summary.html";
    qvx::OrbimenuSummary summary{PPx::FSObject(destination.string())};
    ASSERT_EQ(summary.generate(), 0);

    struct stat info {};
    ASSERT_EQ(lstat(OurTemporary().c_str(), &info), 0);
    // The temporary page is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    const std::string page = ReadText(destination);
    // The destination is an exact copy of the temporary page, which stays after the run.
    EXPECT_EQ(page, ReadText(OurTemporary()));
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // Nothing in the fixture repeats, so the page holds no link of any kind.
    EXPECT_EQ(page.find("href"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("My &lt;b&gt;command&lt;/b&gt;"), std::string::npos);
    // The logo is embedded in the page as a base64 PNG data URL.
    EXPECT_NE(page.find("data:image/png;base64,iVBOR"), std::string::npos);
    // The working copy wins over the set's saved files; "main" shadows the shipped "Main".
    EXPECT_EQ(page.find("stale-saved-copy"), std::string::npos);
    EXPECT_NE(page.find("<h3>main</h3>"), std::string::npos);
    EXPECT_EQ(page.find("<h3>Main"), std::string::npos);
    EXPECT_NE(page.find("<h3>Brushes <span class=\"builtin\">built-in</span></h3>"), std::string::npos);
    EXPECT_NE(page.find("<h3>Editing</h3>"), std::string::npos);
    // The fixture's ~skins file does not appear in the page.
    EXPECT_EQ(page.find("~skins"), std::string::npos);
    // The hot key and the nested submenu.
    EXPECT_NE(page.find("<kbd>\u2318\u21E7 F</kbd>"), std::string::npos);
    EXPECT_NE(page.find("file:///Applications/Calculator.app"), std::string::npos);

    // With recover off and errors not suppressed, load_html dies on any parse error, which makes
    // perl exit with a nonzero status.
    EXPECT_EQ(RunProgram({ "perl", "-MXML::LibXML", "-e",
                  "XML::LibXML->new(recover => 0)->load_html(location => $ARGV[0], suppress_errors => 0,"
                  " suppress_warnings => 0); exit 0",
                  destination.string() }),
        0);
}

TEST_F(MenuSummary, RendersInHeadlessBrowser)
{
    // command -v exits nonzero when the browser is not on PATH.
    if (RunProgram({ "sh", "-c", "command -v chromium-headless-shell >/dev/null" }) != 0)
        GTEST_SKIP() << "chromium-headless-shell is not installed (scripts/setup installs it)";
    UseFixtureMenus();
    const fs::path destination = env.root() / "summary.html";
    qvx::OrbimenuSummary summary{PPx::FSObject(destination.string())};
    ASSERT_EQ(summary.generate(), 0);

    // timeout ends a browser that hangs past 90 seconds, and that then counts as a failure.
    std::vector<std::string> browser { "timeout", "90", "chromium-headless-shell", "--disable-gpu",
        "--window-size=1100,900", "--user-data-dir=" + (env.root() / "browser").string() };
    // The browser's sandbox refuses to run as root.
    if (getuid() == 0)
        browser.push_back("--no-sandbox");
    const fs::path picture = fs::path(CONFIG_SNAPSHOTS) / "menu-summary.png";
    fs::create_directories(picture.parent_path());
    // Removed first, so a PNG found afterwards must come from this run.
    fs::remove(picture);
    std::vector<std::string> shot(browser);
    shot.push_back("--screenshot=" + picture.string());
    shot.push_back("file://" + destination.string());
    // The browser's own output goes to a file instead of the test log.
    ASSERT_EQ(RunProgram(shot, env.root() / "shot.out"), 0);
    const std::string png = ReadText(picture);
    // More than 10000 bytes plus the eight-byte PNG signature show that a real image was written.
    ASSERT_GT(png.size(), 10000u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    std::vector<std::string> dump(browser);
    dump.push_back("--dump-dom");
    dump.push_back("file://" + destination.string());
    // --dump-dom prints the DOM after parsing, captured through RunProgram's output file.
    ASSERT_EQ(RunProgram(dump, env.root() / "dom.html"), 0);
    const std::string dom = ReadText(env.root() / "dom.html");
    for (const char* name : { "Brushes", "Favourites", "main", "Editing" })
        EXPECT_NE(dom.find(std::string("<h3>") + name), std::string::npos) << name;
    EXPECT_NE(dom.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
    // The escaped text is still inert once the browser has parsed it.
    EXPECT_EQ(dom.find("<script"), std::string::npos);
}

}
