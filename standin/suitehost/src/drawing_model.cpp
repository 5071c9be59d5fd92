// The drawing application's suites over its art, tools and notifiers.
#include "drawing_view.h"

#include "standin/suitehost/host.h"
#include "standin/suitehost/host_drawing.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>

// Art and notifier handles store an index into the model's vectors, and tool handles store a name.
struct AIArtOpaque {
    int index;
};
struct AIToolOpaque {
    std::string name;
};
struct AINotifierOpaque {
    std::size_t index;
};
struct AIAppContextOpaque {
    int depth;
};

namespace standin::suitehost {

namespace {

// One tool handle is made per name, in this order. GetToolHandleFromName matches names exactly.
const std::vector<std::string> kToolNames {"Adobe Select Tool", "Adobe Direct Select Tool", "Adobe Pen Tool",
    "Adobe Brush Tool", "Adobe Pencil Tool", "Adobe Rectangle Tool", "Adobe Ellipse Tool", "Adobe Rotate Tool",
    "Adobe Scale Tool", "Adobe Scroll Tool", "Adobe Zoom Tool"};

// Backs one GetSelectedArt result. The caller receives the address of first, which points at the
// storage of arts, and that same address is the block's key in blocks.
struct MemoryBlock {
    std::vector<AIArtHandle> arts;
    AIArtHandle* first = nullptr;
};

// handles[i] belongs to art[i], and notifierHandles[i] to notifiers[i]. AddArt and AddNotifier
// push to both vectors of each pair so the indices stay matched.
struct DrawingModel {
    std::vector<std::unique_ptr<AIToolOpaque>> tools;
    std::string currentTool;
    std::vector<ArtState> art;
    std::vector<std::unique_ptr<AIArtOpaque>> handles;
    std::map<AIMdMemoryHandle, std::unique_ptr<MemoryBlock>> blocks;
    std::vector<NotifierRegistration> notifiers;
    std::vector<std::unique_ptr<AINotifierOpaque>> notifierHandles;
    std::vector<std::string> notifierCalls;
    PluginCaller caller;
    std::vector<std::unique_ptr<AIAppContextOpaque>> contexts;
    int redraws = 0;
    // Monotonic-clock nanoseconds of the last object transform, 0 until one happens.
    // ResetDrawingModel does not clear it.
    std::uint64_t lastTransform = 0;
};

DrawingModel MakeModel()
{
    DrawingModel model;
    for (const std::string& name : kToolNames)
        model.tools.push_back(std::make_unique<AIToolOpaque>(AIToolOpaque {name}));
    return model;
}

DrawingModel& Drawing()
{
    // Built once, on first use, with its tools. A reset leaves the tools in place.
    static DrawingModel model = MakeModel();
    return model;
}

ArtState* Find(AIArtHandle art)
{
    DrawingModel& model = Drawing();
    // Null handles and indices that are negative or past the end all give null, so callers turn
    // any handle that no longer names art into an error.
    if (!art || art->index < 0 || std::size_t(art->index) >= model.art.size())
        return nullptr;
    return &model.art[std::size_t(art->index)];
}

AIErr SetCurrentTool(AIToolHandle tool)
{
    if (!tool)
        return kSPBadParameterError;
    Drawing().currentTool = tool->name;
    return kSPNoError;
}

AIErr GetToolHandleFromName(const char* name, AIToolHandle* tool)
{
    if (!name || !tool)
        return kSPBadParameterError;
    *tool = nullptr;
    for (const auto& known : Drawing().tools)
        if (known->name == name) {
            *tool = known.get();
            return kSPNoError;
        }
    // An unknown name leaves *tool null and returns kNoSuchTool.
    return kNoSuchTool;
}

AIErr AddNotifier(SPPluginRef self, const char* name, const char* type, AINotifierHandle* notifier)
{
    if (!name || !type)
        return kSPBadParameterError;
    DrawingModel& model = Drawing();
    // Registrations leave only through a reset, so the index stored in each handle stays valid.
    // Duplicate registrations are kept, and each is called.
    model.notifiers.push_back({self, name, type});
    model.notifierHandles.push_back(std::make_unique<AINotifierOpaque>(AINotifierOpaque {model.notifiers.size() - 1}));
    if (notifier)
        *notifier = model.notifierHandles.back().get();
    return kSPNoError;
}

AIErr MdMemoryDisposeHandle(AIMdMemoryHandle handle)
{
    if (!Drawing().blocks.erase(handle))
        return kBadHandleError;
    return kSPNoError;
}

AIErr GetSelectedArt(AIArtHandle*** matches, std::int32_t* count)
{
    if (!matches || !count)
        return kSPBadParameterError;
    DrawingModel& model = Drawing();
    auto block = std::make_unique<MemoryBlock>();
    for (std::size_t i = 0; i < model.art.size(); ++i)
        if (model.art[i].selected)
            block->arts.push_back(model.handles[i].get());
    block->first = block->arts.data();
    *count = std::int32_t(block->arts.size());
    *matches = &block->first;
    // The key is &block->first, the same address given to the caller. It stays fixed because the
    // block lives on the heap. With nothing selected, count is 0, but a block is still recorded
    // and must still be disposed.
    model.blocks[&block->first] = std::move(block);
    return kSPNoError;
}

AIErr GetArtUserAttr(AIArtHandle art, std::int32_t mask, std::int32_t* attributes)
{
    const ArtState* state = Find(art);
    if (!state || !attributes)
        return kBadArtError;
    // Only the two selection bits exist here, and mask filters them. Partly selected art queried
    // with both bits yields kArtSelected alone.
    const std::int32_t all = (state->selected ? kArtSelected : 0) | (state->fullySelected ? kArtFullySelected : 0);
    *attributes = all & mask;
    return kSPNoError;
}

// Returns the bounds of the rectangle's four corners after the matrix, with top as the larger y.
// Scaling left 0, right 10, top 5, bottom 0 by 2 gives left 0, right 20, top 10, bottom 0.
AIRealRect Transformed(const AIRealRect& rect, const AIRealMatrix& m)
{
    const AIReal xs[] {rect.left, rect.right};
    const AIReal ys[] {rect.top, rect.bottom};
    AIRealRect out {};
    bool first = true;
    for (AIReal x : xs)
        for (AIReal y : ys) {
            // Uses the row-vector convention: the point (x, y, 1) is multiplied by the matrix.
            const AIReal px = x * m.a + y * m.c + m.tx;
            const AIReal py = x * m.b + y * m.d + m.ty;
            if (first) {
                out = {px, py, px, py};
                first = false;
            }
            out.left = std::min(out.left, px);
            out.right = std::max(out.right, px);
            out.top = std::max(out.top, py);
            out.bottom = std::min(out.bottom, py);
        }
    return out;
}

AIErr GetArtTransformBounds(AIArtHandle art, const AIRealMatrix* matrix, std::int32_t, AIRealRect* bounds)
{
    const ArtState* state = Find(art);
    if (!state || !bounds)
        return kBadArtError;
    *bounds = matrix ? Transformed(state->bounds, *matrix) : state->bounds;
    return kSPNoError;
}

AIErr PushAppContext(SPPluginRef, AIAppContextHandle* context)
{
    if (!context)
        return kSPBadParameterError;
    DrawingModel& model = Drawing();
    // depth is the stack size at the push, so the first context pushed has depth 0.
    model.contexts.push_back(std::make_unique<AIAppContextOpaque>(AIAppContextOpaque {int(model.contexts.size())}));
    *context = model.contexts.back().get();
    return kSPNoError;
}

// Contexts are popped in the reverse order of their pushing.
AIErr PopAppContext(AIAppContextHandle context)
{
    DrawingModel& model = Drawing();
    if (model.contexts.empty() || model.contexts.back().get() != context)
        return kSPBadParameterError;
    model.contexts.pop_back();
    return kSPNoError;
}

AIErr TransformArt(AIArtHandle art, const AIRealMatrix* matrix, AIReal, std::int32_t flags)
{
    ArtState* state = Find(art);
    if (!state || !matrix)
        return kBadArtError;
    // Without kTransformObjects the call succeeds and changes nothing, and the timestamp is not
    // touched.
    if (flags & kTransformObjects) {
        state->bounds = Transformed(state->bounds, *matrix);
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        Drawing().lastTransform = std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec);
    }
    return kSPNoError;
}

void SetIdentity(AIRealMatrix* m) { *m = {1, 0, 0, 1, 0, 0}; }

// M' = M × X for row vectors: X applies after M.
void Concat(AIRealMatrix* m, const AIRealMatrix& x)
{
    const AIRealMatrix old = *m;
    m->a = old.a * x.a + old.b * x.c;
    m->b = old.a * x.b + old.b * x.d;
    m->c = old.c * x.a + old.d * x.c;
    m->d = old.c * x.b + old.d * x.d;
    // Example: ConcatTranslate by (5, 0) and then ConcatScale by 2 gives a = 2 and tx = 10, so x =
    // 1 maps to (1 + 5) × 2 = 12.
    m->tx = old.tx * x.a + old.ty * x.c + x.tx;
    m->ty = old.tx * x.b + old.ty * x.d + x.ty;
}

void ConcatTranslate(AIRealMatrix* m, AIReal tx, AIReal ty) { Concat(m, {1, 0, 0, 1, tx, ty}); }
void ConcatScale(AIRealMatrix* m, AIReal sx, AIReal sy) { Concat(m, {sx, 0, 0, sy, 0, 0}); }

AIErr GetPathSegmentCount(AIArtHandle path, std::int16_t* count)
{
    if (!Find(path) || !count)
        return kBadArtError;
    *count = 4;
    return kSPNoError;
}

AIReal GetOpacity(AIArtHandle art)
{
    const ArtState* state = Find(art);
    // Unknown art reads as opacity 0 rather than an error.
    return state ? state->opacity : 0;
}

AIErr SetOpacity(AIArtHandle art, AIReal opacity)
{
    ArtState* state = Find(art);
    if (!state)
        return kBadArtError;
    // Opacity is clamped to the range 0 to 1, so 1.5 is stored as 1.
    state->opacity = std::clamp<AIReal>(opacity, 0, 1);
    return kSPNoError;
}

AIErr RedrawDocument()
{
    ++Drawing().redraws;
    detail::RedrawDrawingDocument();
    return kSPNoError;
}

// Suites are keyed by name and version together, for example "name v3", so a request for any other
// version misses.
std::string Key(const char* name, std::int32_t version) { return std::string(name) + " v" + std::to_string(version); }

void CallNotifiers(const char* type)
{
    DrawingModel& model = Drawing();
    // A notifier may register another one; the list grows while it is walked.
    for (std::size_t i = 0; i < model.notifiers.size(); ++i) {
        // The registration is copied because a notifier that registers another one can reallocate
        // the vector during the call.
        const NotifierRegistration registration = model.notifiers[i];
        if (registration.type != type)
            continue;
        AINotifierMessage message {MessageFor(registration.plugin), model.notifierHandles[i].get(), type, nullptr};
        // Without a caller, each matching registration is still logged, with kSPNoError as its
        // result.
        const SPErr result = model.caller ? model.caller(registration.plugin, kCallerAINotify, kSelectorAINotify, &message)
                                          : kSPNoError;
        model.notifierCalls.push_back(registration.name + " " + type + " " + std::to_string(result));
    }
}

}

const void* DrawingSuite(const std::string& key)
{
    static const AIToolboxSuite toolbox {SetCurrentTool};
    static const AIToolSuite tool {GetToolHandleFromName};
    static const AINotifierSuite notifier {AddNotifier};
    static const AIMdMemorySuite memory {MdMemoryDisposeHandle};
    static const AIMatchingArtSuite matching {GetSelectedArt};
    static const AIArtSuite art {GetArtUserAttr, GetArtTransformBounds};
    static const AIContextSuite context {PushAppContext, PopAppContext};
    static const AITransformArtSuite transform {TransformArt};
    static const AIRealMathSuite math {SetIdentity, ConcatTranslate, ConcatScale};
    static const AIPathSuite path {GetPathSegmentCount};
    static const AIBlendStyleSuite blend {GetOpacity, SetOpacity};
    static const AIDocumentSuite document {RedrawDocument};
    static const std::map<std::string, const void*> suites {
        {Key(kAIToolboxSuite, kAIToolboxSuiteVersion), &toolbox},
        {Key(kAIToolSuite, kAIToolSuiteVersion), &tool},
        {Key(kAINotifierSuite, kAINotifierSuiteVersion), &notifier},
        {Key(kAIMdMemorySuite, kAIMdMemorySuiteVersion), &memory},
        {Key(kAIMatchingArtSuite, kAIMatchingArtSuiteVersion), &matching},
        {Key(kAIArtSuite, kAIArtSuiteVersion), &art},
        {Key(kAIContextSuite, kAIContextSuiteVersion), &context},
        {Key(kAITransformArtSuite, kAITransformArtSuiteVersion), &transform},
        {Key(kAIRealMathSuite, kAIRealMathSuiteVersion), &math},
        {Key(kAIPathSuite, kAIPathSuiteVersion), &path},
        {Key(kAIBlendStyleSuite, kAIBlendStyleSuiteVersion), &blend},
        {Key(kAIDocumentSuite, kAIDocumentSuiteVersion), &document},
    };
    auto found = suites.find(key);
    return found == suites.end() ? nullptr : found->second;
}

// Clearing handles and blocks invalidates every art handle and memory block given out earlier.
// Tools and lastTransform survive the reset.
void ResetDrawingModel()
{
    DrawingModel& model = Drawing();
    model.currentTool.clear();
    model.art.clear();
    model.handles.clear();
    model.blocks.clear();
    model.notifiers.clear();
    model.notifierHandles.clear();
    model.notifierCalls.clear();
    model.contexts.clear();
    model.redraws = 0;
    model.caller = nullptr;
    detail::TearDownDrawingWindow();
}

const std::vector<std::string>& DrawingToolNames() { return kToolNames; }
std::string CurrentDrawingTool() { return Drawing().currentTool; }

int AddArt(const AIRealRect& bounds)
{
    DrawingModel& model = Drawing();
    // The index is the art's position. It never changes, because art is only appended until a
    // reset.
    const int index = int(model.art.size());
    model.art.push_back({bounds, 1, false, false});
    model.handles.push_back(std::make_unique<AIArtOpaque>(AIArtOpaque {index}));
    return index;
}

const std::vector<ArtState>& Art() { return Drawing().art; }

void SelectArt(const std::vector<int>& indices, bool partly)
{
    // Clears every flag first, so the new selection replaces the old one. Indices out of range are
    // skipped, and the notifiers fire even when nothing changed.
    for (ArtState& art : Drawing().art)
        art.selected = art.fullySelected = false;
    for (int index : indices)
        if (index >= 0 && std::size_t(index) < Drawing().art.size()) {
            Drawing().art[std::size_t(index)].selected = true;
            Drawing().art[std::size_t(index)].fullySelected = !partly;
        }
    CallNotifiers(kAIArtSelectionChangedNotifier);
}

void SetFullySelected(int index, bool fully)
{
    // Unlike SelectArt, this does not call the notifiers.
    if (index >= 0 && std::size_t(index) < Drawing().art.size())
        Drawing().art[std::size_t(index)].fullySelected = fully;
}

// Counts blocks handed out by GetSelectedArt that have not yet been disposed.
int OutstandingMemoryBlocks() { return int(Drawing().blocks.size()); }
std::uint64_t LastTransformTime() { return Drawing().lastTransform; }
int RedrawCount() { return Drawing().redraws; }

const std::vector<NotifierRegistration>& NotifierRegistrations() { return Drawing().notifiers; }
void SetPluginCaller(PluginCaller caller) { Drawing().caller = std::move(caller); }
const std::vector<std::string>& NotifierCalls() { return Drawing().notifierCalls; }

}
