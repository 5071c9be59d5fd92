#include "form_fixture.h"

#include <standin/loop.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <vector>

using reg_test::Answer;
using reg_test::FormFixture;
using reg_test::Utf8;

namespace {

// Splits tab-joined text into a set, so order and repeats are lost. Empty text gives no entries,
// and "FNAM:José\tCITY:" gives {"FNAM:José", "CITY:"}.
std::set<std::string> Entries(const std::string& text)
{
    std::set<std::string> entries;
    std::size_t at = 0;
    while (!text.empty() && at <= text.size()) {
        const std::size_t tab = text.find('\t', at);
        entries.insert(text.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            break;
        at = tab + 1;
    }
    return entries;
}

std::string AnswerAreaText(RegModel& model)
{
    // copyString returns an owned string, released after conversion; null is allowed.
    CFStringRef text = model.answerArea()->copyString();
    std::string utf8 = Utf8(text);
    if (text)
        CFRelease(text);
    return utf8;
}

// setValue takes the value first and the code second.
void Fill(RegModel& model, const std::vector<std::pair<CFStringRef, CFStringRef>>& answers)
{
    for (const auto& [code, value] : answers)
        model.setValue(value, code);
}

// The eight answers that the "complete" case expects to pass the required-field check with nothing
// else set by the test.
void FillDemographics(RegModel& model)
{
    Fill(model, { { CFSTR("FNAM"), CFSTR("Jane") }, { CFSTR("LNAM"), CFSTR("Doe") }, { CFSTR("ADD1"), CFSTR("1 Main St") },
                    { CFSTR("CITY"), CFSTR("Springfield") }, { CFSTR("STAT"), CFSTR("CA") },
                    { CFSTR("ZIPC"), CFSTR("90210") }, { CFSTR("EMAL"), CFSTR("jane@example.com") },
                    { CFSTR("NOFY"), CFSTR("EMAIL") } });
}

std::string SelectedPage(RegModel& model)
{
    // "(none)" when no tab is selected.
    NSTabViewItem* item = model.tabView()->selectedTabViewItem();
    return item ? Utf8(item->identifier()) : "(none)";
}

}

TEST(RegModel, SystemInformationFollowsTheYesNoAnswer)
{
    FormFixture form;
    NSAutoreleasePool pool;
    // Set before open() so the document sees this version when the form loads.
    standin::cocoa::SetOperatingSystemVersion(CFSTR("Version 10.4.11 (Build 8S165)"));
    form.open();
    RegModel& model = form.model();
    model.setValue(kCFBooleanTrue, CFSTR("YSHW"));
    EXPECT_EQ(Answer(CFSTR("OSYS")), "Version 10.4.11 (Build 8S165)");
    EXPECT_EQ(Utf8(model.valueForKey(CFSTR("systemVersion"))), "Version 10.4.11 (Build 8S165)");
    const auto entries = Entries(AnswerAreaText(model));
    EXPECT_EQ(entries.count("OSYS:Version 10.4.11 (Build 8S165)"), 1u);
    // Every current answer appears once in the answer area, so the entry count equals the answer
    // count.
    EXPECT_EQ(entries.size(), std::size_t(CFDictionaryGetCount(myCurrentAnswers)));
    // A "NO" string clears OSYS just as false would, and a null value clears YSHW itself as well
    // as OSYS.
    model.setValue(CFSTR("NO"), CFSTR("YSHW"));
    EXPECT_EQ(Answer(CFSTR("OSYS")), "");
    model.setValue(nullptr, CFSTR("YSHW"));
    EXPECT_EQ(Answer(CFSTR("YSHW")), "");
    EXPECT_EQ(Answer(CFSTR("OSYS")), "");
    standin::cocoa::SetOperatingSystemVersion(nullptr);
}

TEST(RegModel, DictionaryTextListsEveryEntryWithoutTheLastTab)
{
    FormFixture form;
    NSAutoreleasePool pool;
    form.open();
    RegModel& model = form.model();
    CFMutableDictionaryRef answers = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
        &kCFTypeDictionaryValueCallBacks);
    // An empty dictionary gives "", and one entry gives "code:value" with no separator.
    EXPECT_EQ(Utf8(model.dictionaryToString(answers)), "");
    CFDictionarySetValue(answers, CFSTR("FNAM"), CFSTR("José"));
    EXPECT_EQ(Utf8(model.dictionaryToString(answers)), "FNAM:José");
    CFDictionarySetValue(answers, CFSTR("CITY"), CFSTR(""));
    const std::string text = Utf8(model.dictionaryToString(answers));
    // Dictionary order is not fixed, so the entries are compared as a set, and no tab is left at
    // the end.
    EXPECT_EQ(Entries(text), (std::set<std::string> { "FNAM:José", "CITY:" }));
    EXPECT_NE(text.back(), '\t');
    CFRelease(answers);
    EXPECT_EQ(Utf8(model.valueForKey(CFSTR("allAnswers"))), "All answers");
    EXPECT_EQ(model.valueForUndefinedKey(CFSTR("answers")), nullptr);
}

// `changes` are applied on top of the full demographics; `alert` is the one message expected.
struct RequiredCase {
    const char* name;
    std::vector<std::pair<CFStringRef, CFStringRef>> changes;
    bool valid;
    const char* alert; // the message of the one alert, when invalid
};

class RegModelRequired : public testing::TestWithParam<RequiredCase> {};

TEST_P(RegModelRequired, FirstMissingFieldStopsTheCheck)
{
    const RequiredCase& c = GetParam();
    FormFixture form;
    NSAutoreleasePool pool;
    form.open();
    FillDemographics(form.model());
    Fill(form.model(), c.changes);
    // Only one alert is shown, however many fields are missing.
    EXPECT_EQ(form.model().isDemographicTabValid(), c.valid ? YES : NO);
    const auto alerts = standin::cocoa::AlertPanelsShown();
    if (c.valid) {
        EXPECT_TRUE(alerts.empty());
    } else {
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Required Field");
        EXPECT_EQ(alerts[0].message, c.alert);
        EXPECT_EQ(alerts[0].buttons, std::vector<std::string> { "OK" });
    }
}

// Both CITY and ZIPC empty gives the City alert, so City is checked first. The same holds for
// First Name before Notification. "Select One" and "Select One State" count as no state, while
// "Selection" and "Select On" pass as notification answers.
INSTANTIATE_TEST_SUITE_P(RegModel, RegModelRequired,
    testing::Values(RequiredCase { "complete", {}, true, "" },
        RequiredCase { "cityAndZip", { { CFSTR("CITY"), CFSTR("") }, { CFSTR("ZIPC"), CFSTR("") } }, false,
            "Please enter your City." },
        RequiredCase { "selectOne", { { CFSTR("STAT"), CFSTR("Select One") } }, false, "Please enter your State." },
        RequiredCase { "selectOneState", { { CFSTR("STAT"), CFSTR("Select One State") } }, false,
            "Please enter your State." },
        RequiredCase { "selection", { { CFSTR("NOFY"), CFSTR("Selection") } }, true, "" },
        RequiredCase { "shorterThanSelectOne", { { CFSTR("NOFY"), CFSTR("Select On") } }, true, "" },
        RequiredCase { "firstName", { { CFSTR("FNAM"), CFSTR("") }, { CFSTR("NOFY"), CFSTR("") } }, false,
            "Please enter your First Name." },
        RequiredCase { "notification", { { CFSTR("NOFY"), CFSTR("") } }, false,
            "Please enter your Notification Preferences." }),
    [](const testing::TestParamInfo<RequiredCase>& info) { return std::string(info.param.name); });

TEST(RegModel, PagesStepOnlyPastACompletePageAndFocusFollowsLater)
{
    FormFixture form;
    NSAutoreleasePool pool;
    // The virtual clock lets the delayed focus below be stepped through exactly.
    standin::Clock::UseVirtual(true);
    form.open();
    RegModel& model = form.model();
    NSWindow& window = form.window();
    ASSERT_EQ(SelectedPage(model), "Welc");

    model.requestNextTab(nullptr);
    EXPECT_EQ(SelectedPage(model), "Demo");
    EXPECT_TRUE(standin::cocoa::AlertPanelsShown().empty());
    // The page changes at once, but the first field takes the focus later.
    EXPECT_EQ(window.firstResponder(), nullptr);
    NSView* firstField = model.tabView()->viewWithTag(1);
    ASSERT_NE(firstField, nullptr);
    standin::Clock::Advance(0.4);
    // RunOnce(0) runs what is due at the current virtual time without waiting. At 0.4 s nothing is
    // due, and by 0.6 s the field with tag 1 has the focus.
    standin::RunLoop::Main().RunOnce(0);
    EXPECT_EQ(window.firstResponder(), nullptr);
    standin::Clock::Advance(0.2);
    standin::RunLoop::Main().RunOnce(0);
    EXPECT_EQ(window.firstResponder(), firstField);

    // Typed text reaches the answers when the page is left; the empty city stops it.
    ASSERT_TRUE(window.typeText(CFSTR("Jane")));
    FillDemographics(model);
    model.setValue(CFSTR(""), CFSTR("CITY"));
    model.requestNextTab(nullptr);
    EXPECT_EQ(Answer(CFSTR("FNAM")), "Jane");
    EXPECT_EQ(SelectedPage(model), "Demo");
    // The empty city keeps the page and gives one alert.
    ASSERT_EQ(standin::cocoa::AlertPanelsShown().size(), 1u);

    model.setValue(CFSTR("Springfield"), CFSTR("CITY"));
    model.requestNextTab(nullptr);
    EXPECT_EQ(SelectedPage(model), "Subm");
    // Moving on to "Subm" gives no new alert, and its group starts with "IP" selected.
    EXPECT_EQ(standin::cocoa::AlertPanelsShown().size(), 1u);
    EXPECT_EQ(Utf8(model.regGroup()->titleOfSelectedCell()), "IP");
    model.moveNextTab();
    EXPECT_EQ(SelectedPage(model), "Thnk");
    model.moveNextTab();
    // "Thnk" is the last page, so a further step stays there.
    EXPECT_EQ(SelectedPage(model), "Thnk");
    standin::Clock::UseVirtual(false);
}

TEST(RegModel, AFormatterRefusalKeepsTheTextAndTheAnswer)
{
    FormFixture form;
    NSAutoreleasePool pool;
    form.writePreferences(R"(<plist version="1.0"><dict><key>Global</key><dict><key>Fields</key><dict>
        <key>EMAL</key><string>old@example.com</string><key>PHON</key><string>5551234567</string>
        </dict></dict></dict></plist>)");
    form.open();
    RegModel& model = form.model();
    NSWindow& window = form.window();
    NSTextField* email = nullptr;
    NSTextField* phone = nullptr;
    NSPopUpButton* state = nullptr;
    // Find the bound controls through their current text.
    auto find = [&](auto&& self, HIViewRef parent) -> void {
        for (HIViewRef child = HIViewGetFirstSubview(parent); child; child = HIViewGetNextView(child)) {
            NSView* cocoa = window.cocoaViewFor(child);
            if (auto* field = dynamic_cast<NSTextField*>(cocoa)) {
                CFStringRef text = field->copyStringValue();
                const std::string value = Utf8(text);
                if (text)
                    CFRelease(text);
                if (value == "old@example.com")
                    email = field;
                // The saved "5551234567" is shown through the phone formatter as "(555) 123-4567".
                if (value == "(555) 123-4567")
                    phone = field;
            }
            // Only the first pop-up met in the walk is kept as the state control.
            if (auto* popUp = dynamic_cast<NSPopUpButton*>(cocoa); popUp && !state)
                state = popUp;
            self(self, child);
        }
    };
    find(find, model.tabView()->view());
    ASSERT_NE(email, nullptr);
    ASSERT_NE(phone, nullptr);
    ASSERT_NE(state, nullptr);

    ASSERT_TRUE(window.makeFirstResponder(email));
    ASSERT_TRUE(window.typeText(CFSTR("new@example")));
    // The formatter refuses "new@example", so the focus stays on the email field, its text is kept
    // and the saved answer is left unchanged.
    EXPECT_FALSE(window.makeFirstResponder(phone));
    EXPECT_EQ(window.firstResponder(), email);
    EXPECT_EQ(Answer(CFSTR("EMAL")), "old@example.com");
    CFStringRef kept = email->copyStringValue();
    EXPECT_EQ(Utf8(kept), "new@example");
    CFRelease(kept);
    const auto alerts = standin::cocoa::AlertPanelsShown();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Please enter a valid Email");

    ASSERT_TRUE(window.typeText(CFSTR(".org")));
    // With ".org" the text passes and leaving the field stores it.
    EXPECT_TRUE(window.makeFirstResponder(state));
    EXPECT_EQ(Answer(CFSTR("EMAL")), "new@example.org");
    // A pop-up stores its entry's value and shows its display text.
    ASSERT_TRUE(window.typeText(CFSTR("Calif")));
    // "Calif" picks the California entry: the answer holds its value "CA", while the button shows
    // "California".
    EXPECT_EQ(Answer(CFSTR("STAT")), "CA");
    CFStringRef title = state->copyTitle();
    EXPECT_EQ(Utf8(title), "California");
    CFRelease(title);
}

namespace {

// The form's text field that shows `text` (the first one), or null.
NSTextField* FieldShowing(NSWindow& window, HIViewRef parent, const std::string& text)
{
    // Depth-first: each child is checked before its own subviews, and the first match in that
    // order wins.
    for (HIViewRef child = HIViewGetFirstSubview(parent); child; child = HIViewGetNextView(child)) {
        if (auto* field = dynamic_cast<NSTextField*>(window.cocoaViewFor(child))) {
            CFStringRef shown = field->copyStringValue();
            const bool same = Utf8(shown) == text;
            if (shown)
                CFRelease(shown);
            if (same)
                return field;
        }
        if (NSTextField* found = FieldShowing(window, child, text))
            return found;
    }
    return nullptr;
}

}

// The telephone field is optional: left empty, or a number cleared, it lets the user go on, and the
// empty answer replaces the number in the answers, in what is sent and in what is saved. A text
// that is no number is still refused.
TEST(RegModel, TheOptionalTelephoneFieldTakesAnEmptyText)
{
    FormFixture form;
    {
        // The pool's scope closes before the saved file is read below.
        NSAutoreleasePool pool;
        form.writePreferences(R"(<plist version="1.0"><dict><key>Global</key><dict><key>Fields</key><dict>
            <key>EMAL</key><string>old@example.com</string><key>PHON</key><string>5551234567</string>
            </dict></dict></dict></plist>)");
        form.open();
        NSWindow& window = form.window();
        HIViewRef root = form.model().tabView()->view();
        NSTextField* email = FieldShowing(window, root, "old@example.com");
        NSTextField* phone = FieldShowing(window, root, "(555) 123-4567");
        ASSERT_NE(email, nullptr);
        ASSERT_NE(phone, nullptr);

        ASSERT_TRUE(window.makeFirstResponder(phone));
        // "555" is only part of a number, so leaving the field is refused with the format alert.
        ASSERT_TRUE(window.typeText(CFSTR("555")));
        EXPECT_FALSE(window.makeFirstResponder(email));
        ASSERT_EQ(standin::cocoa::AlertPanelsShown().size(), 1u);
        EXPECT_EQ(standin::cocoa::AlertPanelsShown()[0].message, "The phone number must be in the format (NNN) NNN-NNNN");

        // Cleared directly rather than by typing; the empty text is taken as the answer on
        // leaving, without a new alert.
        phone->setStringValue(CFSTR(""));
        EXPECT_TRUE(window.makeFirstResponder(email));
        EXPECT_EQ(window.firstResponder(), email);
        EXPECT_EQ(standin::cocoa::AlertPanelsShown().size(), 1u);
        EXPECT_EQ(Answer(CFSTR("PHON")), "");
        const std::string sent = Utf8(form.document().dictionaryToString(myCurrentAnswers, myAnswerOrder, CFSTR("\n")));
        // Wrapping the text in newlines lets "PHON:" be matched as a whole line even when it comes
        // first or last.
        EXPECT_NE(("\n" + sent + "\n").find("\nPHON:\n"), std::string::npos) << sent;

        // Entered and left without typing: nothing to refuse either.
        ASSERT_TRUE(window.makeFirstResponder(phone));
        EXPECT_TRUE(window.makeFirstResponder(email));
        EXPECT_EQ(standin::cocoa::AlertPanelsShown().size(), 1u);
        form.document().performClosingCleanup();
    }
    std::ifstream saved(form.preferencesFile());
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The old number is gone from the saved file, while the PHON key remains with its empty
    // answer.
    EXPECT_EQ(text.find("5551234567"), std::string::npos) << text;
    EXPECT_NE(text.find("<key>PHON</key>"), std::string::npos) << text;
}

namespace {

struct TypingCase {
    const char* name;
    // The text that finds the field, made by the saved preferences.
    const char* field;   // the text it shows before (a saved answer)
    std::string typed;
    bool accepted;
};

// gtest prints only the case name, not the typed bytes with their control characters.
void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

class RegModelTyping : public testing::TestWithParam<TypingCase> {};

}

// What the saved answers cannot carry, or what would make a field longer than its most length, is
// refused as it is typed, with a beep; the field keeps what it had.
TEST_P(RegModelTyping, WhatNoAnswerMayHoldIsRefusedAsItIsTyped)
{
    const TypingCase& c = GetParam();
    FormFixture form;
    NSAutoreleasePool pool;
    form.writePreferences(R"(<plist version="1.0"><dict><key>Global</key><dict><key>Fields</key><dict>
        <key>FNAM</key><string>Jane</string><key>EMAL</key><string>jane@example.com</string>
        <key>PHON</key><string>5551234567</string></dict></dict></dict></plist>)");
    form.open();
    NSWindow& window = form.window();
    NSTextField* field = FieldShowing(window, form.model().tabView()->view(), c.field);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(window.makeFirstResponder(field));
    // The expectations below take the field as empty after this, so a refused typing leaves "" and
    // an accepted one leaves exactly the typed text.
    ASSERT_TRUE(window.typeText(CFSTR("")));
    // Reset after the setup typing, so only a beep from the case's own text is counted.
    standin::ResetBeepCount();
    CFStringRef typed = standin::cf::CreateStringUtf8(c.typed.c_str());
    EXPECT_TRUE(window.typeText(typed));
    CFRelease(typed);
    CFStringRef shown = field->copyStringValue();
    EXPECT_EQ(Utf8(shown), c.accepted ? c.typed : "");
    CFRelease(shown);
    EXPECT_EQ(standin::BeepCount(), c.accepted ? 0u : 1u);
}

// Control characters are refused, including the tab that joins entries in the answer text. Accents
// and a four-byte UTF-8 character are accepted. A name of 256 characters passes and 257 does not.
// 250 'j' plus "@e.com" makes a 256-character address, which is refused. 33 digits are too long
// for the phone field, while a well-formed number is accepted.
INSTANTIATE_TEST_SUITE_P(RegModel, RegModelTyping,
    testing::Values(TypingCase { "startOfHeading", "Jane", "Ann\x01", false },
        TypingCase { "verticalTab", "Jane", "Ann\x0b", false },
        TypingCase { "formFeed", "Jane", "\x0c", false },
        TypingCase { "escape", "Jane", "\x1b[2J", false },
        TypingCase { "tab", "Jane", "Ann\tDoe", false },
        TypingCase { "accentsAndAstral", "Jane", "Zoë \xF0\x9F\x98\x80", true },
        TypingCase { "nameAtItsMostLength", "Jane", std::string(256, 'a'), true },
        TypingCase { "nameTooLong", "Jane", std::string(257, 'a'), false },
        TypingCase { "mailControl", "jane@example.com", "jane\x1b@example.com", false },
        TypingCase { "mailTooLong", "jane@example.com", std::string(250, 'j') + "@e.com", false },
        TypingCase { "phoneControl", "(555) 123-4567", "555\x01", false },
        TypingCase { "phoneTooLong", "(555) 123-4567", std::string(33, '5'), false },
        TypingCase { "phone", "(555) 123-4567", "(555) 765-4321", true }),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });
