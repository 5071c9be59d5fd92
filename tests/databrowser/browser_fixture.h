#pragma once
// A window holding one wrapped list, with a recorder of what the control tells its callbacks.

#include "databrowser/DBxCallbacks.h"
#include "databrowser/DBxItem.h"
#include "standin/cf/string.h"
#include "standin/toolkit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dbxtest {

using Notice = std::pair<DataBrowserItemID, DataBrowserItemNotification>;

inline std::vector<Notice>& Notices()
{
    static std::vector<Notice> notices;
    return notices;
}

// A row owned by the test: its own hold keeps the list from deleting it when removed.
template <class Row>
struct Kept : Row {
    Kept() { static_cast<const DBx::RetainedObject&>(*this).take_hold(); }
};

inline std::string Text(CFStringRef text) { return standin::cf::ToUtf8(text); }

// Owns a new CF string.
struct CFText {
    explicit CFText(const char* text) : ref(standin::cf::CreateStringUtf8(text)) {}
    ~CFText() { CFRelease(ref); }
    CFStringRef ref;
};

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Notices().clear();
        const Rect bounds { 0, 0, 300, 400 };
        CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
        ControlRef root = nullptr;
        GetRootControl(window, &root);
        browser = std::make_unique<DBx::DataBrowser>(root, Rect { 10, 10, 210, 310 }, kDataBrowserListView, true, true);
        control = browser->GetControl();
    }
    void TearDown() override
    {
        browser.reset();
        DisposeWindow(window);
        standin::events::RunUntilIdle();
    }
    // Records the control's notifications (the wrapper's own tables come with the callbacks).
    void RecordNotifications()
    {
        DataBrowserCallbacks table { kDataBrowserLatestCallbacks, {} };
        InitDataBrowserCallbacks(&table);
        table.u.v1.itemNotificationCallback = [](ControlRef, DataBrowserItemID item, DataBrowserItemNotification message,
                                                  DataBrowserItemDataRef) { Notices().emplace_back(item, message); };
        SetDataBrowserCallbacks(control, &table);
    }
    void AddColumn(DataBrowserPropertyID property, UInt16 width, DataBrowserPropertyType type = kDataBrowserTextType)
    {
        const ControlFontStyleRec font {};
        CFText title("title");
        ASSERT_EQ(browser->AddListViewColumn(title.ref, font, 10, 400, width, 0, { property, type, 0 },
                      kDataBrowserListViewAppendColumn),
            noErr);
    }

    WindowRef window = nullptr;
    std::unique_ptr<DBx::DataBrowser> browser;
    ControlRef control = nullptr;
};

}
