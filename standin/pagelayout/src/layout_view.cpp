// The layout view: scroll, centre and zoom of layout windows, the zoom command, the active
// context, and the delayed redraws that reach the screen-refresh call-backs (model rule 5).
#include "model_state.h"

#include "standin/pagelayout/layout.h"
#include "standin/pagelayout/layout_view.h"

#include "standin/core.h"
#include "standin/loop.h"
#include "standin/toolkit.h"

#include <cmath>
#include <set>

namespace standin::pagelayout {

namespace {

// Process-wide view state. Redraws are skipped while redrawDelay is negative, redraws counts fired
// redraws, pending holds unfired timers so ResetView can cancel them, and events logs scrolls and
// redraws with their times.
struct ViewState {
    double redrawDelay = 0.0;
    int32 redraws = 0;
    std::set<RunLoop::Id> pending;
    std::vector<ViewEvent> events;
};

ViewState& TheView()
{
    // One instance serves the whole process; it is created on first use and reset by ResetView.
    static ViewState view;
    return view;
}

struct Located {
    DocumentData* doc = nullptr;
    WindowData* window = nullptr;
    std::size_t index = 0;
};

// Finds the window record whose boss is exactly boss, together with its owning document and index.
// All fields stay empty when there is no match.
Located LocateWindowBoss(const IPMUnknown* boss)
{
    for (auto& doc : TheState().documents)
        for (std::size_t i = 0; i < doc->windows.size(); ++i)
            if (doc->windows[i].boss.get() == boss)
                return { doc.get(), &doc->windows[i], i };
    return {};
}

// The window whose control data or boss is `view`.
Located LocateView(const IPMUnknown* view)
{
    for (auto& doc : TheState().documents)
        for (std::size_t i = 0; i < doc->windows.size(); ++i) {
            Boss* boss = doc->windows[i].boss.get();
            // Each window's control data is fetched, so a request may name either the window's
            // boss or that interface.
            InterfacePtr<ILayoutControlData> data(boss, ILayoutControlData::kDefaultIID);
            if (boss == view || data.get() == view)
                return { doc.get(), &doc->windows[i], i };
        }
    return {};
}

// Half the content region's width and height in pixels: an 800 by 600 region gives (400, 300).
PMPoint HalfContent(const WindowData& window)
{
    Rect bounds {};
    GetWindowBounds(window.window, kWindowContentRgn, &bounds);
    return { (bounds.right - bounds.left) / 2.0, (bounds.bottom - bounds.top) / 2.0 };
}

// Sets the title of each of the document's windows from WindowTitle, creating a UTF-8 CFString and
// releasing it after use.
void Retitle(const DocumentData& doc)
{
    for (std::size_t i = 0; i < doc.windows.size(); ++i) {
        CFStringRef title = CFStringCreateWithCString(nullptr, WindowTitle(doc, i).c_str(), kCFStringEncodingUTF8);
        SetWindowTitleWithCFString(doc.windows[i].window, title);
        CFRelease(title);
    }
}

void ApplyZoom(Located at, PMReal factor)
{
    at.window->zoomFactor = factor;
    // Stores the exact factor and a rounded percent: a factor of 1.255 gives zoom 126, the lround
    // of 125.5. All the document's windows are then retitled and a redraw is scheduled.
    at.window->zoom = int32(std::lround(factor * 100.0));
    Retitle(*at.doc);
    ScheduleLayoutRedraw(at.doc->id);
}

class ViewControlImpl final : public CPMUnknown<ILayoutViewControl> {
public:
    using CPMUnknown::CPMUnknown;
    void ScrollBy(PMReal dx, PMReal dy, bool16 redraw, bool16 animate) override
    {
        Model::RecordEffect(kDefaultIID.Get(), 12,
            Num(dx) + "," + Num(dy) + " " + std::to_string(redraw) + " " + std::to_string(animate));
        // Acts on the window whose boss carries this interface; without one, the call only leaves
        // its effect record.
        const Located at = LocateWindowBoss(Boss());
        if (!at.window)
            return;
        at.window->scroll.x += dx;
        at.window->scroll.y += dy;
        TheView().events.push_back({ "scroll", Clock::Now() });
        ScheduleLayoutRedraw(at.doc->id);
    }
    PMPoint GetCenterPoint() const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 15, "");
        const Located at = LocateWindowBoss(Boss());
        if (!at.window)
            return {};
        const PMPoint half = HalfContent(*at.window);
        // The view centre in layout units is scroll plus half the content divided by zoom: scroll
        // (100, 50), content 800 by 600 and zoom 2 give (300, 200). Without a window it returns
        // the origin.
        return { at.window->scroll.x + half.x / at.window->zoomFactor, at.window->scroll.y + half.y / at.window->zoomFactor };
    }
    PMReal GetZoomFactor() const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 18, "");
        const Located at = LocateWindowBoss(Boss());
        return at.window ? at.window->zoomFactor : 1.0;
    }
};

// The parameters of one zoom command, stored by IZoomCmdData::Set and read by ProcessViewCommand.
struct ZoomRequest {
    IPMUnknown* view = nullptr;
    PMReal zoom = 1.0;
    PMPoint centre;
    bool16 useCentre = 0;
    int32 mode = 0;
};

class ZoomCommandImpl final : public CPMUnknown<ICommand> {
public:
    using CPMUnknown::CPMUnknown;
    const char* GetName() const override { return "zoom"; }
    CommandState GetCommandState() const override { return m_state; }
    const UIDList& GetItemList() const override { return m_items; }
    // ProcessViewCommand sets the state once the zoom has run.
    void SetState(CommandState state) { m_state = state; }

private:
    CommandState m_state = kNotDone;
    UIDList m_items;
};

class ZoomCmdDataImpl final : public CPMUnknown<IZoomCmdData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(IPMUnknown* view, PMReal zoom, PMPoint centre, bool16 useCentre, int32 mode) override
    {
        Model::RecordEffect(kDefaultIID.Get(), 3,
            Num(zoom) + " " + Num(centre.x) + "," + Num(centre.y) + " " + std::to_string(useCentre) + " " + std::to_string(mode));
        request = { view, zoom, centre, useCentre, mode };
    }
    // Public so that ProcessViewCommand can read it after casting to this class.
    ZoomRequest request;
};

class ActiveContextImpl final : public CPMUnknown<IActiveContext> {
public:
    using CPMUnknown::CPMUnknown;
    IPMUnknown* GetContextView() const override
    {
        DocumentData* doc = FrontDocument();
        WindowData* window = doc ? FrontWindow(*doc) : nullptr;
        if (!window)
            return nullptr;
        InterfacePtr<ILayoutControlData> data(window->boss.get(), ILayoutControlData::kDefaultIID);
        return data.get();
    }
};

// When useCentre is set, this inverts GetCenterPoint by setting scroll to centre minus half /
// zoom, so GetCenterPoint afterwards returns centre at the new zoom. Fails when view matches no
// window.
ErrorCode RunZoom(const ZoomRequest& request)
{
    Located at = LocateView(request.view);
    if (!at.window)
        return kFailure;
    if (request.useCentre) {
        const PMPoint half = HalfContent(*at.window);
        at.window->scroll = { request.centre.x - half.x / request.zoom, request.centre.y - half.y / request.zoom };
    }
    ApplyZoom(at, request.zoom);
    return kSuccess;
}

}

// Returns false when command has no IZoomCmdData, so the caller handles it elsewhere. Otherwise it
// runs the zoom and appends a processor record tagged with the innermost open sequence's id and
// mode, or 0 when none is open. It marks the command done only on success.
bool ProcessViewCommand(ICommand* command, ErrorCode& status)
{
    InterfacePtr<IZoomCmdData> data(command, IZoomCmdData::kDefaultIID);
    if (!data)
        return false;
    // The cast requires the data interface to be a ZoomCmdDataImpl, as it is for commands built by
    // CmdUtils::CreateCommand.
    const ZoomRequest& request = static_cast<ZoomCmdDataImpl*>(data.get())->request;
    status = RunZoom(request);
    ProcessorData& processor = TheState().processor;
    const SequenceData* innermost = processor.open.empty() ? nullptr : processor.open.back().get();
    processor.records.push_back({ "zoom",
        Num(request.zoom) + " " + Num(request.centre.x) + "," + Num(request.centre.y) + " " + std::to_string(request.useCentre),
        innermost ? innermost->id : 0, innermost ? innermost->mode : 0, status });
    InterfacePtr<ICommand> done(command, ICommand::kDefaultIID);
    static_cast<ZoomCommandImpl*>(done.get())->SetState(status == kSuccess ? ICommand::kDone : ICommand::kNotDone);
    return true;
}

void ScheduleLayoutRedraw(int32 docId)
{
    ViewState& view = TheView();
    if (view.redrawDelay < 0)
        return;
    // Each call adds its own one-shot timer, so several requests are not merged. The id lives in a
    // shared pointer because the callback is created before AddTimer returns the id. The callback
    // reads it when it fires to remove itself from pending.
    auto id = std::make_shared<RunLoop::Id>(0);
    *id = RunLoop::Main().AddTimer(Clock::Now() + view.redrawDelay, 0, [docId, id] {
        TheView().pending.erase(*id);
        // The document is looked up by id when the timer fires, so a document closed in between is
        // skipped.
        DocumentData* doc = FindDocument(docId);
        WindowData* window = doc ? FrontWindow(*doc) : nullptr;
        if (!window)
            return;
        Rect bounds {};
        GetWindowBounds(window->window, kWindowContentRgn, &bounds);
        // The page area, inside the rulers.
        const Rect local { 10, 10, SInt16(bounds.bottom - bounds.top - 10), SInt16(bounds.right - bounds.left - 10) };
        ++TheView().redraws;
        TheView().events.push_back({ "redraw", Clock::Now() });
        // Invalidates the inset rectangle: a content region 600 high and 800 wide gives {10, 10,
        // 590, 790}.
        InvalWindowRect(window->window, &local);
    });
    view.pending.insert(*id);
}

void AddActiveContext(Boss& session) { session.Add<ActiveContextImpl>(IActiveContext::kDefaultIID); }

void AddViewControl(Boss& window) { window.Add<ViewControlImpl>(ILayoutViewControl::kDefaultIID); }

void ResetView()
{
    // Cancels the unfired timers before replacing the state, so none of them fires into the fresh
    // state. This also zeroes the delay, the count and the log.
    ViewState& view = TheView();
    for (RunLoop::Id id : view.pending)
        RunLoop::Main().RemoveTimer(id);
    view = ViewState {};
}

void View::SetRedrawDelay(double seconds) { TheView().redrawDelay = seconds; }

double View::RedrawDelay() { return TheView().redrawDelay; }

bool View::SetZoomFactor(int32 doc, int32 number, PMReal factor)
{
    // number counts windows from 1. The call rejects unknown documents, numbers outside 1 to the
    // window count, and factors that are not positive; the negated comparison also rejects NaN.
    DocumentData* data = FindDocument(doc);
    if (!data || number < 1 || std::size_t(number) > data->windows.size() || !(factor > 0))
        return false;
    ApplyZoom({ data, &data->windows[std::size_t(number - 1)], std::size_t(number - 1) }, factor);
    return true;
}

std::optional<PMReal> View::ZoomFactor(int32 doc, int32 number)
{
    DocumentData* data = FindDocument(doc);
    if (!data || number < 1 || std::size_t(number) > data->windows.size())
        return std::nullopt;
    return data->windows[std::size_t(number - 1)].zoomFactor;
}

int32 View::RedrawCount() { return TheView().redraws; }

const std::vector<ViewEvent>& View::Events() { return TheView().events; }

}

using namespace standin::pagelayout;

ICommand* CmdUtils::CreateCommand(ClassID cls)
{
    // Only the zoom command class is built, and any other class gives null. Both interfaces sit on
    // one boss, so ProcessViewCommand can reach IZoomCmdData from the ICommand.
    if (!(cls == kZoomCmdBoss))
        return nullptr;
    Boss* boss = Boss::Create(kZoomCmdBoss);
    boss->Add<ZoomCommandImpl>(ICommand::kDefaultIID);
    boss->Add<ZoomCmdDataImpl>(IZoomCmdData::kDefaultIID);
    auto* command = static_cast<ICommand*>(boss->QueryInterface(ICommand::kDefaultIID));
    boss->Release();
    return command;
}
