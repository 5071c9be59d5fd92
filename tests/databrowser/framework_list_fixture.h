#pragma once
// A list made by the framework's data-browser view, whose earlier callbacks forward every call as a
// 'PxAx' event to the control's target, where the doers under test answer.

#include "browser_fixture.h"
#include "databrowser/PPxAuxDataBrowserDoers.h"

#include <memory>

namespace dbxtest {

class FrameworkList : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Rect bounds { 0, 0, 300, 400 };
        CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
        content = std::make_unique<PPx::WindowContentView>();
        content->Initialize(window);
        view = new PPxAux::DataBrowser;
        view->Initialize(content.get(), CGRectMake(10, 10, 300, 200), true, true, kDataBrowserListView);
        control = view->GetSysView();
    }
    void TearDown() override
    {
        content.reset();
        DisposeWindow(window);
        standin::events::RunUntilIdle();
    }
    EventTargetRef Target() const { return GetControlEventTarget(control); }

    WindowRef window = nullptr;
    std::unique_ptr<PPx::WindowContentView> content;
    PPxAux::DataBrowser* view = nullptr; // owned by the content view
    ControlRef control = nullptr;
};

}
