/*
 * Checks the commands that orbimenuMenuCmds::CreateCmd makes from URL texts: which references are
 * handed to the recording script runner and which are opened, how a command names itself, gives
 * help and fills its menu slot, and which texts yield no command at all. The fixture puts the
 * runner folder at the front of PATH for each test and restores the old value afterwards; every
 * case clears the recorded runs and opened URLs first, so each count belongs to that case alone.
 */
#include "config_fixture.h"

#include "config/orbimenuCmdMac.h"
#include "script_runner/runs.h"
#include "menus/seams/Text.h"
#include "standin/launch.h"

#include <cstdlib>

namespace {

using configtest::PaletteTest;
using model_test::WriteFile;

// A null string reads as "(null)", so a missing string fails an equality check instead of matching
// an empty expectation.
std::string Utf8(CFStringRef text)
{
    return text ? standin::cf::ToUtf8(text) : std::string("(null)");
}

class URLCommand : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        // With the runner folder first on PATH, the recording runner is found ahead of any other
        // program of that name; TearDown restores the saved value, and an unset PATH comes back as
        // an empty one.
        setenv("PATH", (script_runner::RunnerFolder().string() + ":" + oldPath).c_str(), 1);
        standin::launch::ResetRecords();
    }
    void TearDown() override
    {
        setenv("PATH", oldPath.c_str(), 1);
        PaletteTest::TearDown();
    }
    std::string oldPath;
    trl::auto_retained<orbimenuCmd> Make(const std::string& reference)
    {
        // A null result from CreateCmd leaves the wrapper empty, which the tests check with bool.
        return trl::auto_retained<orbimenuCmd>(orbimenuMenuCmds::CreateCmd(PPx::CFString(reference)));
    }
    std::string FileURL(const std::filesystem::path& path) const
    {
        // Built as the system builds file URLs, so the space in "Scripts folder" is
        // percent-escaped, as a real reference would carry it.
        PPx::CFURL url(CFURLCreateWithFileSystemPath(nullptr, PPx::CFString(path.string()).Get(), kCFURLPOSIXPathStyle, false),
            PPx::retain_No);
        return Utf8(CFURLGetString(url.Get()));
    }
};

TEST_F(URLCommand, ScriptsRunThroughTheRunnerAndEverythingElseIsOpened)
{
    const std::filesystem::path scripts = env.home() / "Scripts folder";
    WriteFile(scripts / "Three.scpt", "return 3");
    WriteFile(scripts / "Shout.SCPT", "return 4");
    const std::string tricky = "say \"hi there\"; rm -rf x $(true) `false`";
    // Slash, quote, backtick, dollar and semicolon are forced into escapes, so the script
    // reference carries the whole text as one escaped run; the case expects the runner to get it
    // back unescaped as a single -e argument.
    const std::string escapedTricky = Utf8(PPx::CFString(CFURLCreateStringByAddingPercentEscapes(nullptr,
        PPx::CFString(tricky).Get(), nullptr, CFSTR("/?#\"`$;"), kCFStringEncodingUTF8), PPx::retain_No).Get());
    struct Case {
        std::string reference;
        std::vector<std::string> runArguments; // empty: nothing runs
        bool opened;
    } cases[] = {
        { "script://return%201", { "-e", "return 1" }, false },
        { "script://" + escapedTricky, { "-e", tricky }, false },
        { FileURL(scripts / "Three.scpt"), { (scripts / "Three.scpt").string() }, false },
        { FileURL(scripts / "Shout.SCPT"), {}, true },
        { "http://example.com/docs/page.html", {}, true },
        // A web address is opened whatever its path ends with.
        { "http://example.com/tools/cleanup.scpt", {}, true },
        { "https://example.com" + (scripts / "Three.scpt").string(), {}, true },
        { "ftp://example.com/Three.scpt", {}, true },
    };
    const MenuXML::c_TargetAppType target;
    for (const Case& c : cases) {
        script_runner::ForgetRuns();
        standin::launch::ResetRecords();
        auto command = Make(c.reference);
        ASSERT_TRUE(command) << c.reference;
        command->DoAction(target, nullptr);
        const auto runs = script_runner::RecordedRuns();
        // Only a lower-case .scpt file URL is run; Shout.SCPT and every web or ftp address are
        // opened instead.
        if (c.runArguments.empty()) {
            EXPECT_TRUE(runs.empty()) << c.reference;
        } else {
            ASSERT_EQ(runs.size(), 1u) << c.reference;
            // The first recorded argument is left out; only the arguments after it are compared.
            EXPECT_EQ(std::vector<std::string>(runs[0].arguments.begin() + 1, runs[0].arguments.end()), c.runArguments);
        }
        EXPECT_EQ(standin::launch::OpenedURLs().size(), c.opened ? 1u : 0u) << c.reference;
    }
}

TEST_F(URLCommand, NamesHelpTagsAndTheSlotsReference)
{
    const std::filesystem::path script = env.home() / "My Script.scpt";
    WriteFile(script, "return 1");
    const std::string reference = FileURL(script);
    auto fileCommand = Make(reference);
    auto* row = dynamic_cast<orbimenuCmdMac*>(fileCommand.get());
    ASSERT_TRUE(row);
    EXPECT_EQ(Utf8(row->Name().Get()), "My Script");
    auto webCommand = Make("http://example.com/docs/page.html");
    EXPECT_EQ(Utf8(webCommand->Name().Get()), "page") << "no display name: the last component without extension";

    HMHelpContentRec help {};
    // Both slots start empty, so the test can tell which ones HelpContent filled.
    help.content[0].contentType = kHMNoContent;
    help.content[1].contentType = kHMNoContent;
    HMContentProvidedType provided = kHMContentNotProvided;
    row->HelpContent(orbimenuItemMac::NameTag(), *browser, kHMSupplyContent, &provided, &help);
    EXPECT_EQ(provided, kHMContentProvided);
    EXPECT_EQ(help.content[0].contentType, HMContentType(kHMNoContent)) << "the short text would only repeat the name";
    ASSERT_EQ(help.content[1].contentType, HMContentType(kHMCFStringContent));
    // The long text is the script's POSIX path, decoded from the escaped file URL; the test
    // releases the returned string.
    EXPECT_EQ(Utf8(help.content[1].u.tagCFString), script.string());
    CFRelease(help.content[1].u.tagCFString);

    MenuXML::c_MenuItemType slot;
    fileCommand->AssignTo(&slot);
    // The slot keeps the reference exactly as it was given, escapes included.
    EXPECT_EQ(Utf8(orbimenu::CFText(slot.get_MenuItemType()).Get()), reference);
    EXPECT_EQ(fileCommand->ShortName(PPx::CFString("Short")), false) << "no set, no record: no override";
}

TEST_F(URLCommand, CreateCmdMakesURLCommandsOnlyAndSaysWhenATextIsNoURL)
{
    struct Case {
        const char* reference;
        bool made;
        bool printed;
    } cases[] = {
        { "http://example.com/a", true, false },
        { "file:///Users/me/My Script.scpt", true, false },
        { "plainword", false, false },
        { "no scheme at all", false, false },
    };
    for (const Case& c : cases) {
        // Stdout and stderr are captured separately, because the message goes to one stream and
        // the offending text to the other; none of these plain cases prints anything.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        auto command = Make(c.reference);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(bool(command), c.made) << c.reference;
        EXPECT_EQ(dynamic_cast<orbimenuCmdMac*>(command.get()) != nullptr, c.made) << c.reference;
        EXPECT_EQ(out, c.printed ? "Could not create cmd for: " : "") << c.reference;
        EXPECT_EQ(err.find(c.reference) != std::string::npos, c.printed) << c.reference;
    }
    // A lone surrogate has no UTF-8 form: the escaped try fails too.
    const UniChar broken[] = { 'a', ' ', 0xD800 };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Three UTF-16 units, the last a lone high surrogate, so the text cannot be converted and no
    // command is made.
    trl::auto_retained<orbimenuCmd> none(orbimenuMenuCmds::CreateCmd(PPx::CFString(broken, 3)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not create cmd for: ");
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty()) << "the text's description follows";
    EXPECT_FALSE(none);
}

}
