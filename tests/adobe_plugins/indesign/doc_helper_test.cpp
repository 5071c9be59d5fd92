#include "IDDocHelper.h"
#include "QvxSDKFileHelper.h"

#include "standin/pagelayout/model.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

namespace {

using qvx::IDDocHelper;
using standin::pagelayout::Model;

class DocumentIdentifiers : public ::testing::Test {
protected:
    void SetUp() override { Model::Reset(); }
    void TearDown() override { Model::Reset(); }

    // The host's document of model document `id`.
    static InterfacePtr<IDocument> Document(int32 id)
    {
        // Finds the model document's name, then returns the host document with that name, with a
        // reference added for the InterfacePtr; if nothing matches, the pointer is null.
        InterfacePtr<IApplication> app(QueryHostApplication());
        InterfacePtr<IDocumentList> list(app->QueryDocumentList());
        PMString wanted;
        for (const auto& doc : Model::Documents()) {
            if (doc.id == id)
                wanted = PMString(doc.name);
        }
        for (int32 i = 0; i < list->GetDocCount(); ++i) {
            IDocument* doc = list->GetNthDoc(i);
            PMString name;
            doc->GetName(name);
            if (name == wanted) {
                doc->AddRef();
                return InterfacePtr<IDocument>(doc);
            }
        }
        return {};
    }

    // The document with this id must have at least one window; an unknown id gives an empty title.
    static std::string FrontWindowTitle(int32 id)
    {
        for (const auto& doc : Model::Documents()) {
            if (doc.id == id)
                return doc.windows.front().title;
        }
        return "";
    }

    trelvo::test::TempEnvironment env;
};

// Only the title is answered, and reference counting does nothing, so a stack object can be passed
// in.
struct FakeWindow final : public IWindow {
    explicit FakeWindow(const char* t) : title(t) { }
    IPMUnknown* QueryInterface(PMIID) const override { return nullptr; }
    void AddRef() const override { }
    void Release() const override { }
    PMString GetTitle() const override { return title; }
    PMString title;
};

TEST_F(DocumentIdentifiers, TitlesLoseTheirZoomPartAndGiveTheWindowNumber)
{
    struct Case {
        const char* title;
        const char* reformatted;
        int32 number;
    };
    // The zoom part from "@ " onward is cut, with the spaces around it. The window number is the
    // run of digits that ends the remaining title: 0 when there is none, and the int32 maximum on
    // overflow. So "Untitled-1 @ 75%" gives "Untitled-1" and 1.
    const Case cases[] = {
        { "Brochure.pld:2 @ 150%", "Brochure.pld:2", 2 },
        { "Untitled-1 @ 75%", "Untitled-1", 1 },
        { "  Report.pld:3  ", "Report.pld:3", 3 },
        { "x@ 5%", "x", 0 },
        { "x @ 5%", "x", 0 },
        { "@ 5%", "", 0 },
        { " @ 5%", "", 0 },
        { "a@b @ 200%", "a@b", 0 },
        { "Notes.pld @ 100%", "Notes.pld", 0 },
        { "Big:99999999999 @ 100%", "Big:99999999999", 2147483647 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(IDDocHelper::reformatWindowTitle(c.title).Text(), c.reformatted);
        FakeWindow window(c.title);
        EXPECT_EQ(IDDocHelper::getWindowNumber(&window), c.number);
    }
    // With no window at all, the number is -2.
    EXPECT_EQ(IDDocHelper::getWindowNumber(nullptr), -2);
}

TEST_F(DocumentIdentifiers, PathSeparatorFollowsTheFormOfThePath)
{
    struct Case {
        const char* path;
        const char* separator;
        const char* withoutLast;
    };
    // A drive path with both ':' and '\\' reports ':', so it is cut after "C:". A bare name
    // reports '/' and leaves nothing.
    const Case cases[] = {
        { "/Users/ann/Report.pld", "/", "/Users/ann/" },
        { "Disk:Users:ann:Report.pld", ":", "Disk:Users:ann:" },
        { "C:\\Docs\\Report.pld", ":", "C:" },
        { "Docs\\Report.pld", "\\", "Docs\\" },
        { "Report.pld", "/", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QvxSDKFileHelper(c.path).pathSeparator().Text(), c.separator);
        EXPECT_EQ(IDDocHelper::removeLastElementFromPath(c.path).Text(), c.withoutLast);
    }
}

TEST_F(DocumentIdentifiers, DocIdIsThePathOrTheNameOrTheDefault)
{
    // With no document open, both ids fall back to Untitled-1 and there are no windows.
    EXPECT_EQ(IDDocHelper().docId().Text(), "Untitled-1");
    EXPECT_EQ(IDDocHelper().frontWindowId().Text(), "Untitled-1");
    EXPECT_EQ(IDDocHelper().windowCount(), 0);

    const int32 saved = Model::OpenDocument("/work/Report.pld");
    EXPECT_EQ(IDDocHelper(Document(saved)).docId().Text(), "/work/Report.pld");
    const int32 unsaved = Model::NewDocument();
    const std::string name = Model::Documents().front().name;
    EXPECT_EQ(name.rfind("Untitled-", 0), 0u);
    EXPECT_EQ(IDDocHelper(Document(unsaved)).docId().Text(), name);
    // The default helper takes the front document, here the newest.
    EXPECT_EQ(IDDocHelper().docId().Text(), name); // the front document

    // Once a second file is set, docId is that file's path instead of the name.
    Model::SetSecondFile(unsaved, "/work/Template.plt");
    EXPECT_EQ(IDDocHelper(Document(unsaved)).docId().Text(), "/work/Template.plt");
}

TEST_F(DocumentIdentifiers, FrontWindowIdOfSavedAndUntitledDocuments)
{
    const int32 saved = Model::OpenDocument("/work/Name.pld");
    IDDocHelper savedHelper(Document(saved));
    EXPECT_EQ(savedHelper.frontWindowId().Text(), "/work/Name.pld");
    EXPECT_EQ(savedHelper.windowCount(), 1);
    Model::AddWindow(saved);
    EXPECT_EQ(FrontWindowTitle(saved), "Name.pld:1 @ 100%");
    // With more than one window, the id is the path followed by the front title's ":number".
    EXPECT_EQ(savedHelper.frontWindowId().Text(), "/work/Name.pld:1");
    Model::SelectWindow(saved, 2);
    EXPECT_EQ(savedHelper.frontWindowId().Text(), "/work/Name.pld:2");
    EXPECT_EQ(savedHelper.windowCount(), 2);

    const int32 untitled = Model::NewDocument();
    IDDocHelper untitledHelper(Document(untitled));
    const PMString id = untitledHelper.docId();
    EXPECT_EQ(untitledHelper.frontWindowId(), id);
    Model::AddWindow(untitled);
    // Untitled documents build window ids the same way from their name.
    EXPECT_EQ(untitledHelper.frontWindowId().Text(), id.Text() + ":1");
}

}
