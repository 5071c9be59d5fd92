// The quit question, the reminder login item and the launch check, with the form's document in
// process and real files in a temporary HOME; and the form as a process before its reminder.

#include "form_fixture.h"

#include <registration_server/registration_server_process.h>
#include <standin/cocoa/dates.h>
#include <standin/core.h>
#include <standin/core/wall_clock.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using reg_test::FormFixture;

namespace {

// Reads the whole file as bytes; a missing file gives an empty string, because the failed stream
// makes the iterator range empty.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds one login-item dictionary as plist text, in the layout the form's entries use: a Hide
// flag, the application path, the reminder count under numReminds and the reminder date. `date`
// must already be in plist date form, a UTC timestamp ending in Z.
std::string Entry(const std::string& path, const std::string& date, int count)
{
    return "<dict><key>Hide</key><false/><key>Path</key><string>" + path + "</string><key>numReminds</key><integer>"
        + std::to_string(count) + "</integer><key>reminder</key><date>" + date + "</date></dict>";
}

// Wraps the entries in a whole login-window plist. It also holds an unrelated key whose value is
// "kept" and another application's entry, so tests can check that rewriting the file keeps what is
// not the form's.
std::string LoginItems(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Other</key><string>kept</string>"
           "<key>AutoLaunchedApplicationDictionary</key><array><dict><key>Path</key><string>/Applications/Other.app"
           "</string></dict>" + entries + "</array></dict></plist>\n";
}

class RegistrationReminder : public ::testing::Test {
protected:
    // The virtual clock and KARVESTAPARMS are process-wide, so both are undone after each test;
    // later tests then run on the real clock with the default parameters.
    void TearDown() override
    {
        standin::Clock::UseVirtual(false);
        unsetenv("KARVESTAPARMS");
    }
    // The login-window file sits beside the form's preferences file, in the temporary HOME's
    // preferences folder.
    fs::path loginItems() const { return form.preferencesFile().parent_path() / "loginwindow.plist"; }
    void WriteLoginItems(const std::string& text) const
    {
        // In a fresh HOME the folder may not exist yet, and the stream could not open the file
        // without it.
        fs::create_directories(loginItems().parent_path());
        std::ofstream(loginItems(), std::ios::binary) << text;
    }
    // The form's entries on disk (autoreleased dictionaries).
    std::vector<CFDictionaryRef> FormEntries() const
    {
        std::vector<CFDictionaryRef> found;
        // root is null when the file is missing or is not a plist, and items is null when the key
        // is absent; either way the result is an empty list rather than a failed read.
        CFDictionaryRef root = NSDictionary::dictionaryWithContentsOfFile(
            static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(loginItems().string()))));
        auto items = root ? static_cast<CFArrayRef>(CFDictionaryGetValue(root, CFSTR("AutoLaunchedApplicationDictionary")))
                          : nullptr;
        for (CFIndex i = 0; items && i < CFArrayGetCount(items); ++i) {
            auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, i));
            CFTypeRef path = CFDictionaryGetValue(entry, CFSTR("Path"));
            // Only entries whose Path equals the form's bundle path are returned, so the other
            // application's entry from LoginItems is never counted.
            if (path && reg_test::Utf8(path) == form.bundle().string())
                found.push_back(entry);
        }
        return found;
    }
    // Reads numReminds as a 32-bit integer.
    static SInt32 Count(CFDictionaryRef entry)
    {
        SInt32 count = -1;
        CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(entry, CFSTR("numReminds"))), kCFNumberSInt32Type, &count);
        return count;
    }
    // Answers the quit question with `button` (1, 0 or -1) and quits as the application does.
    void QuitAnswering(int button)
    {
        // The answer is queued before terminating because the quit question is asked during
        // terminate, where it takes the queued answer instead of waiting for a click.
        standin::cocoa::QueueAlertAnswer(button);
        NSApp().terminate(nullptr);
    }
    // The test surname is set through the model before quitting, so finding it in the preferences
    // file shows the answers were written out.
    bool AnswersSaved() const { return ReadAll(form.preferencesFile()).find("Lovelace") != std::string::npos; }

    FormFixture form;
    // Declared after form, so the pool drains the dictionaries autoreleased by FormEntries before
    // the fixture itself is destroyed.
    NSAutoreleasePool pool;
};

}

TEST_F(RegistrationReminder, TheQuitQuestionsButtons)
{
    // Puts wall-clock reads on the virtual clock, so the time this test reads below and the time
    // the form works from come from the same clock.
    standin::WallClockFollowsVirtual(true);
    // An entry dated in the past with count 2: the launch finds it due, removes it and carries its
    // count into the next reminder.
    WriteLoginItems(LoginItems(Entry(form.bundle().string(), "2001-01-01T00:00:00Z", 2)));
    form.open();
    // A due reminder at launch: removed and counted.
    EXPECT_TRUE(FormEntries().empty());
    // The unrelated key survives the removal, so the form rewrites only its own entries.
    EXPECT_NE(ReadAll(loginItems()).find("kept"), std::string::npos);
    form.model().setValue(CFSTR("Lovelace"), CFSTR("LNAM"));

    // "Register Now": the form stays with its answers.
    QuitAnswering(NSAlertDefaultReturnValue);
    EXPECT_FALSE(NSApp().hasTerminated());
    auto alerts = standin::cocoa::AlertPanelsShown();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Are you sure you want to cancel the registration process?");
    EXPECT_EQ(alerts[0].message, "Registration usually takes less than 60 seconds and will ensure that you are kept "
                                 "informed about product updates and special offers");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "Register Now", "Never Register", "Remind me in 14 days" }));
    EXPECT_EQ(reg_test::Answer(CFSTR("LNAM")), "Lovelace");
    EXPECT_TRUE(FormEntries().empty());

    // "Remind me in 14 days": one entry, the increased count, the date to the second.
    const double now = CFAbsoluteTimeGetCurrent();
    // NSAlertOtherReturnValue is the third button: the application quits, saves the answers and
    // writes one reminder entry.
    QuitAnswering(NSAlertOtherReturnValue);
    EXPECT_TRUE(NSApp().hasTerminated());
    EXPECT_TRUE(AnswersSaved());
    auto entries = FormEntries();
    ASSERT_EQ(entries.size(), 1u);
    // The count of 2 from the entry removed at launch, plus one for this reminder.
    EXPECT_EQ(Count(entries[0]), 3);
    EXPECT_EQ(CFDictionaryGetValue(entries[0], CFSTR("Hide")), kCFBooleanFalse);
    // With KARVESTAPARMS unset, the stored params hold the product name the form uses by default.
    EXPECT_EQ(reg_test::Utf8(CFDictionaryGetValue(entries[0], CFSTR("params"))), "/PRNM=Karvesta Product");
    EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(CFDictionaryGetValue(entries[0], CFSTR("reminder")))),
        std::floor(now + 14 * 86400));
    EXPECT_NE(ReadAll(loginItems()).find("kept"), std::string::npos);
}

TEST_F(RegistrationReminder, ADueLaunchThenANewReminderStoresTheIncreasedCount)
{
    // The parameters the form is launched with; the new entry must store them unchanged, accented
    // letters included.
    setenv("KARVESTAPARMS", "/PRNM=Trelvo Réglages", 1);
    // A date far in the future, so the reminder is not yet due.
    WriteLoginItems(LoginItems(Entry(form.bundle().string(), "2100-01-01T00:00:00Z", 5)));
    // Before the date the form does not run and the file stays as it is.
    const std::string before = ReadAll(loginItems());
    form.open();
    EXPECT_TRUE(NSApp().hasTerminated());
    EXPECT_EQ(ReadAll(loginItems()), before);

    // Clears the terminated state so the same application object can open the form a second time.
    NSApp().resetForTesting();
    WriteLoginItems(LoginItems(Entry(form.bundle().string(), "2001-01-01T00:00:00Z", 5)));
    form.open();
    ASSERT_FALSE(NSApp().hasTerminated());
    EXPECT_TRUE(FormEntries().empty());
    // Scheduling directly, without the quit question, still starts from the count of 5 taken from
    // the due entry removed at launch, which gives 6.
    form.document().scheduleReminder(14);
    auto entries = FormEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Count(entries[0]), 6);
    EXPECT_EQ(reg_test::Utf8(CFDictionaryGetValue(entries[0], CFSTR("params"))), "/PRNM=Trelvo Réglages");
}

TEST_F(RegistrationReminder, NeverRegisterMovesTheBundleToTheTrash)
{
    form.open();
    form.model().setValue(CFSTR("Lovelace"), CFSTR("LNAM"));
    // NSAlertAlternateReturnValue is the second button: the bundle moves into the Trash under
    // HOME, the answers are still saved and no login item is written.
    QuitAnswering(NSAlertAlternateReturnValue);
    EXPECT_TRUE(NSApp().hasTerminated());
    EXPECT_FALSE(fs::exists(form.bundle()));
    EXPECT_TRUE(fs::exists(fs::path(getenv("HOME")) / ".Trash/OSXRegAppKarvesta.app/Contents/Info.plist"));
    EXPECT_TRUE(AnswersSaved());
    EXPECT_FALSE(fs::exists(loginItems()));
}

TEST_F(RegistrationReminder, QuittingWithoutTheDialogAsksNothing)
{
    form.open();
    form.model().setValue(CFSTR("Lovelace"), CFSTR("LNAM"));
    // Quits without the question: no alert and no reminder entry, but the answers are saved.
    form.document().cancelRegistrationWithoutDialog(nullptr);
    EXPECT_TRUE(NSApp().hasTerminated());
    EXPECT_TRUE(standin::cocoa::AlertPanelsShown().empty());
    EXPECT_FALSE(fs::exists(loginItems()));
    EXPECT_TRUE(AnswersSaved());

    // cancelRegistration: asks again.
    NSApp().resetForTesting();
    NSApp().setDelegate(&form.document());
    // cancelRegistration goes through the quit question; the queued first button keeps the
    // application running.
    standin::cocoa::QueueAlertAnswer(NSAlertDefaultReturnValue);
    form.document().cancelRegistration(nullptr);
    EXPECT_FALSE(NSApp().hasTerminated());
    EXPECT_EQ(standin::cocoa::AlertPanelsShown().size(), 1u);
}

TEST_F(RegistrationReminder, TheFormAsAProcessEndsAtOnceBeforeItsReminder)
{
    // The built bundle finds its libraries from where it was built.
    const fs::path bundle = REG_BUILD_BUNDLE;
    // The entry carries the built bundle's own path and a far-future date, so the process finds a
    // reminder for itself that is not yet due.
    WriteLoginItems(LoginItems(Entry(bundle.string(), "2100-01-01T00:00:00Z", 1)));
    const std::string before = ReadAll(loginItems());
    // The whole run, from start to exit, must finish in under five seconds.
    const auto start = std::chrono::steady_clock::now();
    // Every window shown would leave its picture here.
    const fs::path pictures = form.bundle().parent_path() / "pictures";
    fs::create_directories(pictures);
    // Runs the built executable directly, so its own launch check is what ends it; the environment
    // entry points its window snapshots at `pictures`.
    trelvo_helper::testing::ChildProcess child({ (bundle / "Contents/MacOS/OSXRegAppKarvesta").string() },
        { "TRELVO_STANDIN_SNAPSHOTS=" + pictures.string() }, true);
    std::string output;
    // Collects output lines, waiting up to 10 for each, until the stream ends; the collected text
    // is printed with any failed expectation below.
    while (auto line = child.ReadLine(10))
        output += *line + "\n";
    // An exit status of 0 means the early end at launch is a normal quit.
    EXPECT_EQ(child.Wait(false), 0) << output;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(ReadAll(loginItems()), before);
    // No output line mentions an alert, so the quit question was never asked.
    EXPECT_EQ(output.find("alert"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_empty(pictures));
    // Nothing saved: the answers file was never written.
    EXPECT_FALSE(fs::exists(form.preferencesFile()));
}
