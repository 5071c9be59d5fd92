/*
 * Checks that data-browser callbacks, forwarded as events to the list control's target by the
 * FrameworkList fixture, reach the doers installed there and that their answers get back to the
 * toolkit call that asked. Each test installs a small doer struct on Target(), drives the control
 * through a standin::toolkit call, then compares what the call returned or what the doer recorded.
 * The answer cases show that an output parameter is passed back only when the handler returns
 * noErr; otherwise the caller keeps its own default. The last test edits a cell and types into it,
 * checking both the per-key text events and the row's stored name.
 */
#include "framework_list_fixture.h"
#include "standin/ppxui/text_input_doers.h"

namespace {

using PPx::SysCarbonEvent;
using ForwardingDoer = dbxtest::FrameworkList;

struct ItemDataAnswer : PPxAux::DataBrowserGetSetItemDataDoer {
    OSStatus DoDataBrowserGetSetItemData(SysCarbonEvent&, ControlRef, DataBrowserItemID, DataBrowserPropertyID property,
        DataBrowserItemDataRef, Boolean, OSStatus& outStatus) override
    {
        // Writes the answer before deciding success, so the 'fail' case proves that a written
        // output is dropped when the handler returns an error.
        outStatus = 7;
        return property == 'fail' ? OSStatus(paramErr) : noErr;
    }
};

// Returns success without touching either output, so the sender sees only what the forwarding
// layer set them to beforehand.
struct UntouchedAddDragItem : PPxAux::DataBrowserAddDragItemDoer {
    OSStatus DoDataBrowserAddDragItem(SysCarbonEvent&, ControlRef, DragRef, DataBrowserItemID, DragItemRef&, Boolean&) override
    {
        return noErr;
    }
};

// Records every argument as received, so the test can compare each one with what it sent.
struct NotificationLog : PPxAux::DataBrowserItemNotificationDoer {
    OSStatus DoDataBrowserItemNotification(SysCarbonEvent&, ControlRef inControl, DataBrowserItemID inItem,
        DataBrowserItemNotification inMessage, DataBrowserItemDataRef inData) override
    {
        control = inControl;
        item = inItem;
        message = inMessage;
        data = inData;
        return noErr;
    }
    ControlRef control = nullptr;
    // Starts at 99 rather than 0, so a notification for item 0 is told apart from no notification
    // at all.
    DataBrowserItemID item = 99;
    DataBrowserItemNotification message = 0;
    void* data = nullptr;
};

struct CompareAnswer : PPxAux::DataBrowserItemCompareDoer {
    OSStatus DoDataBrowserItemCompare(SysCarbonEvent&, ControlRef, DataBrowserItemID one, DataBrowserItemID two,
        DataBrowserPropertyID, Boolean& outFirst) override
    {
        outFirst = true;
        // outFirst is set even on failure; for (2, 1) the paramErr makes the sender ignore it and
        // report false.
        return one < two ? noErr : OSStatus(paramErr);
    }
};

struct DropAnswers : PPxAux::DataBrowserAcceptDragDoer, PPxAux::DataBrowserReceiveDragDoer {
    OSStatus DoDataBrowserAcceptDrag(SysCarbonEvent&, ControlRef, DragRef, DataBrowserItemID item, Boolean& out) override
    {
        out = true;
        // Only item 1 succeeds, so item 2 shows the true in out being discarded.
        return item == 1 ? noErr : OSStatus(paramErr);
    }
    OSStatus DoDataBrowserReceiveDrag(SysCarbonEvent&, ControlRef, DragRef, DataBrowserItemID, Boolean& out) override
    {
        out = true;
        return noErr;
    }
};

TEST_F(ForwardingDoer, AnswersReachTheSenderOnlyWhenTheHandlerSucceeds)
{
    ItemDataAnswer itemData;
    itemData.Install(Target());
    CompareAnswer compare;
    compare.Install(Target());
    DropAnswers drops;
    // The two bases each have an Install, so an unqualified call would be ambiguous and each must
    // be named.
    drops.PPxAux::DataBrowserAcceptDragDoer::Install(Target());
    drops.PPxAux::DataBrowserReceiveDragDoer::Install(Target());
    struct Case {
        const char* what;
        long answer;
        long expected;
    } cases[] = {
        { "item data answered", standin::toolkit::BrowserAskItemData(control, 1, 'good', nullptr, false), 7 },
        // The doer still reports the event handled, so the sender reads nothing and keeps its default.
        { "item data failed", standin::toolkit::BrowserAskItemData(control, 1, 'fail', nullptr, false),
            errDataBrowserPropertyNotSupported },
        { "compare answered", standin::toolkit::BrowserCompare(control, 1, 2, 'text'), true },
        { "compare failed", standin::toolkit::BrowserCompare(control, 2, 1, 'text'), false },
        { "accept answered", standin::toolkit::BrowserAcceptDrag(control, nullptr, 1), true },
        { "accept failed", standin::toolkit::BrowserAcceptDrag(control, nullptr, 2), false },
        { "receive", standin::toolkit::BrowserReceiveDrag(control, nullptr, 2), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.what;
}

TEST_F(ForwardingDoer, UntouchedAddDragItemAnswersNothingAdded)
{
    UntouchedAddDragItem doer;
    doer.Install(Target());
    // 77 is a sentinel: the check below proves the sender overwrote it, with 0, when the doer left
    // the output alone.
    DragItemRef reference = 77;
    EXPECT_FALSE(standin::toolkit::BrowserAddDragItem(control, nullptr, 5, &reference));
    EXPECT_EQ(reference, 0u) << "'db13' written as 0";
}

TEST_F(ForwardingDoer, NotificationsArriveUnchanged)
{
    NotificationLog doer;
    doer.Install(Target());
    int data = 0;
    standin::toolkit::BrowserNotify(control, 0, kDataBrowserSelectionSetChanged, &data);
    EXPECT_EQ(doer.control, control);
    // Compared against the doer's starting value of 99, this shows item 0 was really delivered.
    EXPECT_EQ(doer.item, 0u);
    EXPECT_EQ(doer.message, DataBrowserItemNotification(kDataBrowserSelectionSetChanged));
    EXPECT_EQ(doer.data, &data);
    // Item IDs are pointer-wide.
    const DataBrowserItemID wide = DataBrowserItemID(0x123456789ABCull);
    // The ID needs more than 32 bits, so equality afterwards shows the item ID is not truncated on
    // the way through.
    standin::toolkit::BrowserNotify(control, wide, kDataBrowserItemAdded, nullptr);
    EXPECT_EQ(doer.item, wide);
}

struct TypedText : PPx::TextInputUnicodeForKeyEventDoer {
    OSStatus DoTextInputUnicodeForKeyEvent(SysCarbonEvent&, const UniChar* inText, UInt32 inLength) override
    {
        // Copies inLength UTF-16 units as one entry; the emoji arrives as a surrogate pair in a
        // single call, which the expected vector below relies on.
        typed.emplace_back(inText, inText + inLength);
        // Reporting the event unhandled lets it go on to the cell editor, which is why the row's
        // name still changes.
        return eventNotHandledErr;
    }
    std::vector<std::u16string> typed; // one entry per key
};

struct RenamedRow : dbxtest::Kept<DBx::DataBrowser::EditableItem>, DBx::TextPropertyAccessor<'text', true> {
    CFStringRef CopyText(DBx::PropertyIDType<'text'>, const DBx::DataBrowser&) const override
    {
        return standin::cf::CreateStringUtf8(name);
    }
    OSStatus SetText(DBx::PropertyIDType<'text'>, const DBx::DataBrowser&, const CFStringRef& text) override
    {
        name = dbxtest::Text(text);
        return noErr;
    }
    // Starts as "old" so the last check can see the typed text replace it.
    std::string name = "old";
};

TEST_F(ForwardingDoer, TextTypedIntoAnEditedCellReachesTheListsTarget)
{
    DBx::DataBrowser browser(control);
    const ControlFontStyleRec font {};
    dbxtest::CFText title("Name");
    // The column is marked mutable; without that flag, Edit on this property would have nothing
    // editable to open.
    ASSERT_EQ(browser.AddListViewColumn(title.ref, font, 50, 300, 120, 0,
                  { 'text', kDataBrowserTextType, kDataBrowserPropertyIsMutable }, kDataBrowserListViewAppendColumn),
        noErr);
    RenamedRow row;
    DBx::DataBrowser::Item* rows[] = { &row };
    browser.AddItems(1, rows, nullptr, kDataBrowserItemsPreSorted);
    TypedText doer;
    doer.Install(Target());

    ASSERT_EQ(browser.Edit(&row, 'text'), noErr);
    // The trailing return is in the typed string, yet the expected vector below has only three
    // entries, none for it.
    EXPECT_TRUE(standin::toolkit::BrowserTypeIntoEditor(control, "a\u00e9\U0001F600\r"));
    EXPECT_EQ(doer.typed, (std::vector<std::u16string> { u"a", u"\u00e9", u"\U0001F600" })) << "a pair is one key";
    EXPECT_EQ(row.name, "a\u00e9\U0001F600") << "the typed text replaces the name the field started with";
}

}
