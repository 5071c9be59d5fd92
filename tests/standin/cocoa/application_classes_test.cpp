// Key-value coding, the alert panel and the terminate protocol of the Cocoa stand-in.

#include <standin/cocoa.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers "name", "inner" and "table" itself and passes any other key to NSObject. "inner" is
// returned boxed so that a key path can continue into the inner object.
class Named : public NSObject {
public:
    CFTypeRef valueForKey(CFStringRef key) override
    {
        if (CFEqual(key, CFSTR("name")))
            return CFSTR("Named");
        // Only an object whose inner is set answers "inner". The inner object has none, so
        // "inner.inner.name" yields nil.
        if (CFEqual(key, CFSTR("inner")) && inner)
            return standin::cocoa::BoxObject(inner);
        if (CFEqual(key, CFSTR("table")))
            return table;
        return NSObject::valueForKey(key);
    }
    std::shared_ptr<Named> inner;
    // The table is not owned by Named. The test that creates it releases it.
    CFDictionaryRef table = nullptr;
};

// reply decides whether terminate goes ahead, and told counts the calls to
// applicationWillTerminate.
class Delegate : public NSApplicationDelegate {
public:
    NSApplicationTerminateReply applicationShouldTerminate(NSApplication*) override { return reply; }
    void applicationWillTerminate(CFTypeRef) override { ++told; }
    NSApplicationTerminateReply reply = NSTerminateCancel;
    int told = 0;
};

}

TEST(CocoaKeyValueCoding, KeyPathsGoThroughObjectsBoxesAndDictionaries)
{
    NSAutoreleasePool pool;
    auto outer = std::make_shared<Named>();
    outer->inner = std::make_shared<Named>();
    const void* keys[] = { CFSTR("City") };
    const void* values[] = { CFSTR("Zürich") };
    outer->inner->table = CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
        &kCFTypeDictionaryValueCallBacks);
    EXPECT_TRUE(CFEqual(outer->valueForKeyPath(CFSTR("inner.name")), CFSTR("Named")));
    // The last key is looked up in the inner object's table dictionary.
    EXPECT_TRUE(CFEqual(outer->valueForKeyPath(CFSTR("inner.table.City")), CFSTR("Zürich")));
    // A missing piece, a piece past a plain value, an undefined key: nil.
    EXPECT_EQ(outer->valueForKeyPath(CFSTR("inner.table.Town")), nullptr);
    // A key past a plain string value yields nil rather than a property of the string.
    EXPECT_EQ(outer->valueForKeyPath(CFSTR("name.length")), nullptr);
    EXPECT_EQ(outer->valueForKeyPath(CFSTR("inner.inner.name")), nullptr);
    EXPECT_EQ(outer->valueForKey(CFSTR("unknown")), nullptr);
    EXPECT_EQ(standin::cocoa::UnboxObject(CFSTR("not a box")), nullptr);
    CFRelease(outer->inner->table);
}

TEST(CocoaAlertPanel, QueuedAnswersAnswerOnlyWithAButtonThePanelHas)
{
    standin::cocoa::ClearAlertPanels();
    // With no buttons named, the panel shows only "OK" and answers 1. The two objects fill the two
    // %@ in the message.
    EXPECT_EQ(NSRunAlertPanel(CFSTR("Title"), CFSTR("%@ of %@"), nullptr, nullptr, nullptr, CFSTR("one"), CFSTR("two")),
        1);
    // Two answers are queued. Each shown panel takes one in order.
    standin::cocoa::QueueAlertAnswer(-1);
    standin::cocoa::QueueAlertAnswer(-1);
    // This panel has three buttons, so the first queued answer is used.
    EXPECT_EQ(NSRunAlertPanel(CFSTR("Quit?"), CFSTR("Remind me"), CFSTR("Yes"), CFSTR("No"), CFSTR("Later")), -1);
    // The second queued answer names a button this panel lacks: the default answers.
    EXPECT_EQ(NSRunAlertPanel(CFSTR("Note"), CFSTR("%d%%"), nullptr, CFSTR("Cancel"), nullptr, 5), 1);
    const auto shown = standin::cocoa::AlertPanelsShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].message, "one of two");
    EXPECT_EQ(shown[0].buttons, std::vector<std::string> { "OK" });
    EXPECT_EQ(shown[1].buttons, (std::vector<std::string> { "Yes", "No", "Later" }));
    // "%d%%" with 5 is formatted as "5%".
    EXPECT_EQ(shown[2].message, "5%");
    standin::cocoa::ClearAlertPanels();
}

TEST(CocoaApplication, TerminateAsksTheDelegateAndTellsItOnce)
{
    Delegate delegate;
    // Resets the shared application so no earlier test's state affects terminate.
    NSApp().resetForTesting();
    NSApp().setDelegate(&delegate);
    // With NSTerminateCancel, the application does not terminate and the delegate is not told.
    NSApp().terminate(nullptr);
    EXPECT_FALSE(NSApp().hasTerminated());
    EXPECT_EQ(delegate.told, 0);
    delegate.reply = NSTerminateNow;
    NSApp().terminate(nullptr);
    // A second terminate after termination does not tell the delegate again, so told stays 1.
    NSApp().terminate(nullptr);
    EXPECT_TRUE(NSApp().hasTerminated());
    EXPECT_EQ(delegate.told, 1);
    // Resets again so the shared application no longer points at this stack delegate.
    NSApp().resetForTesting();
}
