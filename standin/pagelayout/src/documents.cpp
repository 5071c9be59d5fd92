// Documents and their layout windows.
#include "layout_picture.h"
#include "model_state.h"

#include "standin/pagelayout/documents.h"
#include "standin/pagelayout/notifications.h"
#include "standin/pagelayout/page_items.h"

#include "standin/toolkit.h"

#include <algorithm>

namespace standin::pagelayout {

namespace {

constexpr ClassID kDocumentBoss { 0x7F101 };
constexpr ClassID kLayoutWindowBoss { 0x7F102 };

class DocumentImpl final : public CPMUnknown<IDocument> {
public:
    using CPMUnknown::CPMUnknown;
    void GetName(PMString& name) const override
    {
        if (const DocumentData* doc = FindDocumentOfBoss(Boss()))
            name = PMString(doc->name);
    }
};

class WindowListImpl final : public CPMUnknown<IWindowList> {
public:
    using CPMUnknown::CPMUnknown;
    int32 GetWindowCount() const override
    {
        const DocumentData* doc = FindDocumentOfBoss(Boss());
        return doc ? int32(doc->windows.size()) : 0;
    }
    // The index here is zero-based, unlike the one-based window numbers FindWindow takes. An index
    // out of range yields null.
    IWindow* QueryNthWindow(int32 index) const override
    {
        const DocumentData* doc = FindDocumentOfBoss(Boss());
        if (!doc || index < 0 || std::size_t(index) >= doc->windows.size())
            return nullptr;
        return static_cast<IWindow*>(doc->windows[std::size_t(index)].boss->QueryInterface(IWindow::kDefaultIID));
    }
};

class WindowImpl final : public CPMUnknown<IWindow> {
public:
    using CPMUnknown::CPMUnknown;
    PMString GetTitle() const override
    {
        const DocumentData* doc = nullptr;
        const WindowData* window = FindWindowOfBoss(Boss(), &doc);
        if (!window)
            return PMString();
        // The title index is the window's position in its document's vector, worked out from the
        // pointer.
        return PMString(WindowTitle(*doc, std::size_t(window - doc->windows.data())));
    }
};

class LayoutControlDataImpl final : public CPMUnknown<ILayoutControlData> {
public:
    using CPMUnknown::CPMUnknown;
    IDataBase* GetDataBase() const override { return ::GetDataBase(Boss()); }
};

// Every window is retitled because adding or removing one changes whether the titles carry
// numbers.
void Retitle(const DocumentData& doc)
{
    for (std::size_t i = 0; i < doc.windows.size(); ++i) {
        CFStringRef title = CFStringCreateWithCString(nullptr, WindowTitle(doc, i).c_str(), kCFStringEncodingUTF8);
        SetWindowTitleWithCFString(doc.windows[i].window, title);
        CFRelease(title);
    }
}

// The new document goes to the front of the list, which makes it the front document, before the
// signal is sent and its first window is added. Its boss is registered in the database under the
// root UID.
int32 AddDocument(std::string name, std::optional<std::string> path, ServiceID signal)
{
    State& state = TheState();
    auto doc = std::make_unique<DocumentData>();
    doc->id = state.nextDocumentId++;
    doc->name = std::move(name);
    doc->db = std::make_unique<DocumentDataBase>();
    doc->db->ownFile = std::move(path);
    doc->boss = BossRef(Boss::Create(kDocumentBoss, doc->db.get(), DocumentDataBase::kRootUID));
    doc->boss->Add<DocumentImpl>(IDocument::kDefaultIID);
    doc->boss->Add<WindowListImpl>(IWindowList::kDefaultIID);
    doc->db->objects[DocumentDataBase::kRootUID] = doc->boss.get();
    BuildConcreteSelections(*doc);
    AddDocumentImplementations(*doc);
    // The id is copied first because doc is moved out on the next line.
    const int32 id = doc->id;
    state.documents.insert(state.documents.begin(), std::move(doc));
    SendDocumentSignal(*state.documents.front(), signal);
    Model::AddWindow(id);
    return id;
}

// The number is one-based, so 1 is the front window, and 0 or anything past the count yields null.
WindowData* FindWindow(int32 docId, int32 number)
{
    DocumentData* doc = FindDocument(docId);
    if (!doc || number < 1 || std::size_t(number) > doc->windows.size())
        return nullptr;
    return &doc->windows[std::size_t(number - 1)];
}

}

IPMUnknown* DocumentDataBase::Instantiate(UID uid, PMIID iid) const
{
    const auto it = objects.find(uid);
    // An unknown UID gives null, and a known UID still gives null if its boss lacks iid.
    return it == objects.end() ? nullptr : it->second->QueryInterface(iid);
}

ClassID DocumentDataBase::GetClass(UID uid) const
{
    const auto it = objects.find(uid);
    return it == objects.end() ? ClassID() : it->second->GetClass();
}

bool DocumentDataBase::GetSysFile(PMString& path) const
{
    if (ownFile)
        path = PMString(*ownFile);
    return bool(ownFile);
}

bool DocumentDataBase::GetSecondFile(PMString& path) const
{
    if (secondFile)
        path = PMString(*secondFile);
    return bool(secondFile);
}

DocumentData* FindDocument(int32 id)
{
    for (auto& doc : TheState().documents) {
        if (doc->id == id)
            return doc.get();
    }
    return nullptr;
}

DocumentData* FindDocumentOfBoss(const IPMUnknown* boss)
{
    for (auto& doc : TheState().documents) {
        if (doc->boss.get() == boss)
            return doc.get();
    }
    return nullptr;
}

DocumentData* FindDocumentOfDataBase(const IDataBase* db)
{
    for (auto& doc : TheState().documents) {
        if (doc->db.get() == db)
            return doc.get();
    }
    return nullptr;
}

const WindowData* FindWindowOfBoss(const IPMUnknown* boss, const DocumentData** owner)
{
    for (auto& doc : TheState().documents) {
        for (const auto& window : doc->windows) {
            if (window.boss.get() == boss) {
                if (owner)
                    *owner = doc.get();
                return &window;
            }
        }
    }
    return nullptr;
}

// A document named Doc with two windows at 100 percent zoom gives "Doc:1 @ 100%" and "Doc:2 @
// 100%". With only one window, the number is left out.
std::string WindowTitle(const DocumentData& doc, std::size_t index)
{
    std::string title = doc.name;
    if (doc.windows.size() > 1)
        title.append(":").append(std::to_string(index + 1));
    return title.append(" @ ").append(std::to_string(doc.windows[index].zoom)).append("%");
}

int32 Model::NewDocument()
{
    State& state = TheState();
    // The counter is never reused, so closing Untitled-2 does not free that name.
    return AddDocument(std::string("Untitled-").append(std::to_string(state.nextUntitled++)), std::nullopt,
        kNewDocSignalResponderService);
}

int32 Model::OpenDocument(const std::string& path)
{
    // The name is the part after the last slash, or the whole path when it has no slash.
    const auto slash = path.rfind('/');
    return AddDocument(slash == std::string::npos ? path : path.substr(slash + 1), path, kOpenDocSignalResponderService);
}

bool Model::CloseDocument(int32 id)
{
    auto& documents = TheState().documents;
    const auto it = std::find_if(documents.begin(), documents.end(), [id](const auto& doc) { return doc->id == id; });
    if (it == documents.end())
        return false;
    SendDocumentSignal(**it, kCloseDocSignalResponderService);
    // The document is looked up again after the close signal, because responders may have changed
    // the document list.
    const auto closing = std::find_if(documents.begin(), documents.end(), [id](const auto& doc) { return doc->id == id; });
    for (auto& window : (*closing)->windows)
        DisposeWindow(window.window);
    documents.erase(closing);
    return true;
}

bool Model::BringToFront(int32 id)
{
    auto& documents = TheState().documents;
    const auto it = std::find_if(documents.begin(), documents.end(), [id](const auto& doc) { return doc->id == id; });
    if (it == documents.end())
        return false;
    if (it == documents.begin())
        return true;
    // rotate moves the chosen document to the front and shifts the ones before it back one place,
    // keeping their order.
    std::rotate(documents.begin(), it, it + 1);
    NotifySubject(TheState().application.get(), kSetFrontDocumentChange, kDocumentListProtocol, nullptr);
    return true;
}

bool Model::SetSecondFile(int32 id, const std::string& path)
{
    DocumentData* doc = FindDocument(id);
    if (!doc)
        return false;
    doc->db->secondFile = path;
    return true;
}

std::vector<DocumentState> Model::Documents()
{
    std::vector<DocumentState> result;
    for (const auto& doc : TheState().documents) {
        DocumentState out { doc->id, doc->name, doc->db->ownFile, {} };
        for (std::size_t i = 0; i < doc->windows.size(); ++i) {
            const WindowData& window = doc->windows[i];
            Rect bounds {};
            GetWindowBounds(window.window, kWindowContentRgn, &bounds);
            // Bounds come from the window's content region. Window numbers are one-based, matching
            // FindWindow.
            out.windows.push_back({ int32(i + 1), WindowTitle(*doc, i), window.zoom, window.scroll,
                PMRect { PMReal(bounds.left), PMReal(bounds.top), PMReal(bounds.right), PMReal(bounds.bottom) },
                window.window });
        }
        result.push_back(std::move(out));
    }
    return result;
}

bool Model::AddWindow(int32 id)
{
    DocumentData* doc = FindDocument(id);
    if (!doc)
        return false;
    State& state = TheState();
    // Each new window is offset 20 more than the previous one, wrapping after 8. With 3 windows
    // open the offset is 60, which gives the bounds 120, 100, 720, 900.
    const SInt16 offset = SInt16(20 * (doc->windows.size() % 8));
    const Rect bounds { SInt16(60 + offset), SInt16(40 + offset), SInt16(660 + offset), SInt16(840 + offset) };
    WindowData window;
    if (CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window.window) != noErr)
        return false;
    // The window boss takes the next UID of the document and is registered under it, so the
    // database can instantiate it.
    const UID uid = doc->nextUID++;
    window.boss = BossRef(Boss::Create(kLayoutWindowBoss, doc->db.get(), uid));
    window.boss->Add<WindowImpl>(IWindow::kDefaultIID);
    window.boss->Add<LayoutControlDataImpl>(ILayoutControlData::kDefaultIID);
    AddViewControl(*window.boss.get());
    InstallLayoutPicture(window.window);
    window.activated = ++state.activationClock;
    doc->db->objects[uid] = window.boss.get();
    // The new window goes to the front of the list and becomes number 1, so every existing
    // window's number rises by one.
    doc->windows.insert(doc->windows.begin(), std::move(window));
    Retitle(*doc);
    ShowWindow(doc->windows.front().window);
    NotifySubject(doc->boss.get(), kOpenLayoutWindowChange, kWindowListProtocol, nullptr);
    return true;
}

bool Model::CloseWindow(int32 id, int32 number)
{
    DocumentData* doc = FindDocument(id);
    if (!FindWindow(id, number))
        return false;
    {
        // The window holds its own reference while observers are told. The document and the window
        // are looked up again afterwards, because observers may close either one.
        BossRef window(FindWindow(id, number)->boss.get());
        window->AddRef();
        InterfacePtr<IWindow> closing { window.get() };
        NotifySubject(doc->boss.get(), kCloseWindowChange, kWindowListProtocol, closing.get());
    }
    doc = FindDocument(id);
    if (!doc || !FindWindow(id, number))
        return false;
    auto it = doc->windows.begin() + (number - 1);
    DisposeWindow(it->window);
    doc->db->objects.erase(it->boss->GetUID());
    doc->windows.erase(it);
    Retitle(*doc);
    return true;
}

bool Model::SetZoom(int32 id, int32 number, int32 percent)
{
    WindowData* window = FindWindow(id, number);
    // Zero or negative percentages are refused. zoomFactor holds the same value as a fraction, so
    // 150 gives 1.5.
    if (!window || percent <= 0)
        return false;
    window->zoom = percent;
    window->zoomFactor = percent / 100.0;
    Retitle(*FindDocument(id));
    return true;
}

bool Model::SelectWindow(int32 id, int32 number)
{
    WindowData* window = FindWindow(id, number);
    if (!window)
        return false;
    // Selection-changed is sent only when bringing this window forward changes which selection
    // object is active.
    const Selection* before = ActiveSelection();
    window->activated = ++TheState().activationClock;
    ::SelectWindow(window->window);
    if (ActiveSelection() != before)
        NotifySelectionChanged();
    return true;
}

}
