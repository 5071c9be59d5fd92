/*
 * Tests PPxAux::DataBrowser, which turns the data browser control's callbacks into 'PxAx' Carbon
 * events on the control's event target. It checks the defaults returned when no handler answers
 * and propagation from the control to its window. It also checks the parameters each event kind
 * carries, how replies come back through event parameters or caller pointers, and the thin
 * wrappers that throw OSError naming the failed call. The fixture builds a window, a content view
 * and a list-view browser inside it. The standin::toolkit functions fire the browser's callbacks
 * on the control and return what the browser answered.
 */
#include "PPxAuxDataBrowser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace PPxAux;

class Browsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rect bounds { 0, 0, 200, 300 };
        CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
        content = std::make_unique<PPx::WindowContentView>();
        content->Initialize(window);
        // The browser is placed under the content view. The fixture keeps only raw pointers to it
        // and to its control.
        browser = new DataBrowser;
        browser->Initialize(content.get(), CGRectMake(10, 10, 200, 100), true, true, kDataBrowserListView);
        control = browser->GetSysView();
    }
    void TearDown() override
    {
        // The content view is released before its window is disposed.
        content.reset();
        DisposeWindow(window);
    }
    // Installs a 'PxAx' handler of the kind on the target.
    EventHandlerRef On(EventTargetRef target, EventKind kind, EventHandlerUPP handler, void* data = nullptr)
    {
        // One spec covers only the given kind in the 'PxAx' class. The returned ref lets a test
        // remove the handler again.
        const EventTypeSpec spec { kEventClassPPxAux, kind };
        EventHandlerRef ref = nullptr;
        InstallEventHandler(target, handler, 1, &spec, data, &ref);
        return ref;
    }

    WindowRef window = nullptr;
    std::unique_ptr<PPx::WindowContentView> content;
    DataBrowser* browser = nullptr;
    ControlRef control = nullptr;
};

TEST_F(Browsers, UnansweredCallbacksGiveTheDefaults)
{
    EXPECT_EQ(std::string(browser->ClassName()), "PPxAux::DataBrowser");
    EXPECT_EQ(browser->GetViewStyle(), kDataBrowserListView);
    Boolean tracking = false;
    // Initializing the browser turns on automatic drag tracking for its window.
    IsAutomaticControlDragTrackingEnabledForWindow(window, &tracking);
    EXPECT_TRUE(tracking);
    // With no handler, item data reports errDataBrowserPropertyNotSupported, and compare, accept,
    // receive and add-drag-item all report false.
    EXPECT_EQ(standin::toolkit::BrowserAskItemData(control, 1, 'name', nullptr, false), errDataBrowserPropertyNotSupported);
    EXPECT_FALSE(standin::toolkit::BrowserCompare(control, 1, 2, 'name'));
    EXPECT_FALSE(standin::toolkit::BrowserAcceptDrag(control, nullptr, 1));
    EXPECT_FALSE(standin::toolkit::BrowserReceiveDrag(control, nullptr, 1));
    // The preset 77 must survive, which shows the out value is left alone when nobody answers.
    DragItemRef itemRef = 77;
    EXPECT_FALSE(standin::toolkit::BrowserAddDragItem(control, nullptr, 1, &itemRef));
    EXPECT_EQ(itemRef, 77u);
}

// Handles the event but sets no reply parameter.
OSStatus AnswerWithoutReply(EventHandlerCallRef, EventRef, void*) { return noErr; }

// Handles the event and also sets the item-data result parameter.
OSStatus AnswerNoErr(EventHandlerCallRef, EventRef event, void*)
{
    const OSStatus answer = noErr;
    SetEventParameter(event, kEventParamItemDataResult, typeOSStatus, sizeof answer, &answer);
    return noErr;
}

// Counts the call and passes the event on to outer targets.
OSStatus PassOn(EventHandlerCallRef, EventRef, void* data)
{
    ++*static_cast<int*>(data);
    return eventNotHandledErr;
}

TEST_F(Browsers, ItemDataRepliesAndPropagationToOuterTargets)
{
    // An answer without the reply parameter keeps the default.
    EventHandlerRef bare = On(GetControlEventTarget(control), kEventPPxAuxItemData, AnswerWithoutReply);
    EXPECT_EQ(standin::toolkit::BrowserAskItemData(control, 1, 'name', nullptr, false), errDataBrowserPropertyNotSupported);
    RemoveEventHandler(bare);

    // A control handler that passes lets the window's handler decide.
    int passed = 0;
    On(GetControlEventTarget(control), kEventPPxAuxItemData, PassOn, &passed);
    On(GetWindowEventTarget(window), kEventPPxAuxItemData, AnswerNoErr);
    EXPECT_EQ(standin::toolkit::BrowserAskItemData(control, 1, 'name', nullptr, true), noErr);
    // One pass means the control handler ran once before the window handler supplied noErr.
    EXPECT_EQ(passed, 1);
}

// Reads the parameters a handler can rely on in every kind.
struct Seen {
    std::vector<DataBrowserItemID> items;
    std::vector<DataBrowserPropertyID> properties;
    std::vector<ControlRef> browsers;
    // Records the item and the property only when the event carries them, but records the browser
    // for every event. It returns not-handled so the defaults still apply.
    static OSStatus Record(EventHandlerCallRef, EventRef event, void* data)
    {
        auto* seen = static_cast<Seen*>(data);
        DataBrowserItemID item = 0;
        if (GetEventParameter(event, kEventParamItemID, typeUInt32, nullptr, sizeof item, nullptr, &item) == noErr)
            seen->items.push_back(item);
        DataBrowserPropertyID property = 0;
        if (GetEventParameter(event, kEventParamPropertyID, typeUInt32, nullptr, sizeof property, nullptr, &property) == noErr)
            seen->properties.push_back(property);
        ControlRef browser = nullptr;
        GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof browser, nullptr, &browser);
        seen->browsers.push_back(browser);
        return eventNotHandledErr;
    }
};

TEST_F(Browsers, ItemIDsAndPropertiesMeanTheSameInEveryKind)
{
    Seen seen;
    const EventTypeSpec specs[] = { { 'PxAx', 1 }, { 'PxAx', 2 }, { 'PxAx', 3 }, { 'PxAx', 4 }, { 'PxAx', 5 }, { 'PxAx', 6 },
        { 'PxAx', 7 }, { 'PxAx', 8 } };
    // One handler covers all eight kinds in the class.
    InstallEventHandler(GetControlEventTarget(control), Seen::Record, 8, specs, &seen, nullptr);
    int row = 0;
    const auto item = reinterpret_cast<DataBrowserItemID>(&row); // rows are addresses
    standin::toolkit::BrowserAskItemData(control, item, 'name', nullptr, false);
    standin::toolkit::BrowserNotify(control, item, kDataBrowserItemSelected, nullptr);
    HMContentProvidedType provided = kHMContentNotProvided;
    HMHelpContentRec help {};
    standin::toolkit::BrowserAskHelp(control, item, 'name', kHMSupplyContent, &provided, &help);
    DragItemRef itemRef = 0;
    standin::toolkit::BrowserAddDragItem(control, nullptr, item, &itemRef);
    standin::toolkit::BrowserAcceptDrag(control, nullptr, item);
    standin::toolkit::BrowserReceiveDrag(control, nullptr, item);
    standin::toolkit::BrowserCompare(control, 1, 2, 'sort');
    standin::toolkit::BrowserPostProcessDrag(control, nullptr, noErr);
    // Only the first six calls carry an item. Item data, help and compare carry a property:
    // 'name', 'name' and 'sort'. All eight carry the browser as the direct object.
    EXPECT_EQ(seen.items, std::vector<DataBrowserItemID>(6, item));
    EXPECT_EQ(seen.properties, (std::vector<DataBrowserPropertyID> { 'name', 'name', 'sort' }));
    EXPECT_EQ(seen.browsers, std::vector<ControlRef>(8, control));
}

// Help replies go through pointers the event carries: the handler writes into the caller's
// HMContentProvidedType and HMHelpContentRec.
OSStatus FillHelp(EventHandlerCallRef, EventRef event, void*)
{
    HMContentProvidedType* provided = nullptr;
    HMHelpContentRec* content = nullptr;
    GetEventParameter(event, kEventParamHelpProvided, typeSInt16Ptr, nullptr, sizeof provided, nullptr, &provided);
    GetEventParameter(event, kEventParamHelpContent, typeHelpContentPtr, nullptr, sizeof content, nullptr, &content);
    *provided = kHMContentProvided;
    content->content[0].contentType = kHMCFStringContent;
    return noErr;
}

// Sets only the drag item reference and no result, so the call still reports false while the
// reference is copied back.
OSStatus DragItemOnly(EventHandlerCallRef, EventRef event, void*)
{
    const DragItemRef ref = 42;
    SetEventParameter(event, kEventParamDragItemRef, typeDragItemRef, sizeof ref, &ref);
    return noErr;
}

// The comparison result travels back as a Boolean parameter.
OSStatus CompareTrue(EventHandlerCallRef, EventRef event, void*)
{
    const Boolean before = true;
    SetEventParameter(event, kEventParamCompareResult, typeBoolean, sizeof before, &before);
    return noErr;
}

TEST_F(Browsers, RepliesTravelBackThroughParametersAndPointers)
{
    On(GetControlEventTarget(control), kEventPPxAuxItemHelpContent, FillHelp);
    HMContentProvidedType provided = kHMContentNotProvided;
    HMHelpContentRec help {};
    standin::toolkit::BrowserAskHelp(control, 1, 'name', kHMSupplyContent, &provided, &help);
    EXPECT_EQ(provided, kHMContentProvided);
    EXPECT_EQ(help.content[0].contentType, kHMCFStringContent);

    On(GetControlEventTarget(control), kEventPPxAuxAddDragItem, DragItemOnly);
    DragItemRef itemRef = 0;
    EXPECT_FALSE(standin::toolkit::BrowserAddDragItem(control, nullptr, 1, &itemRef)) << "no 'db15': still false";
    EXPECT_EQ(itemRef, 42u);

    On(GetControlEventTarget(control), kEventPPxAuxItemCompare, CompareTrue);
    EXPECT_TRUE(standin::toolkit::BrowserCompare(control, 1, 2, 'name'));
}

TEST_F(Browsers, ThinWrappersThrowWithTheFunctionsName)
{
    DataBrowserItemID items[] = { 1, 2, 3 };
    // Adds three top-level items, as the parent is kDataBrowserNoItem.
    browser->AddItems(kDataBrowserNoItem, 3, items, 0);
    EXPECT_EQ(standin::toolkit::BrowserItems(control, kDataBrowserNoItem).size(), 3u);
    // The error carries both the status and the name of the call that failed.
    try {
        browser->GetPropertyFlags('none');
        FAIL() << "expected an OSError";
    } catch (const PPx::OSError& error) {
        EXPECT_EQ(error.GetStatus(), errDataBrowserPropertyNotSupported);
        EXPECT_EQ(error.Reason(), "GetDataBrowserPropertyFlags failed");
    }
    DataBrowserListViewColumnDesc column {};
    column.propertyDesc = { 'name', kDataBrowserTextType, kDataBrowserListViewSelectionColumn };
    browser->AddListViewColumn(column, kDataBrowserListViewAppendColumn);
    // After a column for 'name' exists, its property flags are the column's flags.
    EXPECT_EQ(browser->GetPropertyFlags('name'), DataBrowserPropertyFlags(kDataBrowserListViewSelectionColumn));
    // Adding a column for the same property again throws.
    EXPECT_THROW(browser->AddListViewColumn(column, 0), PPx::OSError);
}

}
