/*
 * Holds the host's list of selected art objects in a single instance, refilled by Set on each
 * selection notification, and turns reads and writes of bounds and opacity into host suite calls.
 * Values are taken from the primary object, the first one fully selected. Bounds writes build one
 * matrix from that object and apply it to every selected object, then ask the host to redraw. Each
 * suite is acquired for the length of one method, and bounds operations run inside an application
 * context that AppContext pushes and pops.
 */
#include "SelectedArt.h"

#include "ILGlobals.h"
#include "ILSuite.h"

#include <cstdio>

namespace trl {

namespace {

// Reads and writes both measure through PrimaryBounds with these flags, so a centre or size is set
// the same way it is shown.
constexpr std::int32_t kBoundsFlags = kNoStrokeBounds | kNoHiddenBounds;

// The host's application context around every bounds operation.
class AppContext {
public:
    AppContext() : mSuite(trlSBasic, kAIContextSuite, kAIContextSuiteVersion)
    {
        // A failed push leaves mContext null, so the destructor pops only a context that was
        // pushed.
        if (mSuite && mSuite->PushAppContext(gPluginRef, &mContext) != kSPNoError)
            mContext = nullptr;
    }
    ~AppContext()
    {
        if (mContext)
            mSuite->PopAppContext(mContext);
    }
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

private:
    ILSuite<AIContextSuite> mSuite;
    AIAppContextHandle mContext = nullptr;
};

}

SelectedArt& SelectedArt::Instance()
{
    static SelectedArt selection;
    return selection;
}

void SelectedArt::Clear()
{
    // mArt is a handle the host filled in GetSelectedArt, so it is disposed through the host's
    // memory suite. The fields are reset whether or not that suite is available.
    if (mArt) {
        ILSuite<AIMdMemorySuite> memory(trlSBasic, kAIMdMemorySuite, kAIMdMemorySuiteVersion);
        if (memory)
            memory->MdMemoryDisposeHandle(mArt);
    }
    mArt = nullptr;
    mCount = 0;
}

AIErr SelectedArt::Set()
{
    {
        ILSuite<AIMatchingArtSuite> matching(trlSBasic, kAIMatchingArtSuite, kAIMatchingArtSuiteVersion);
        if (!matching)
            return matching.Error();
        // The old list is freed before the host writes a new handle into mArt. On a failed call or
        // a null handle the selection is left empty, so Count() is 0 and GetToolbarID reports no
        // selection.
        Clear();
        std::int32_t count = 0;
        if (matching->GetSelectedArt(&mArt, &count) == kSPNoError && mArt) {
            mCount = count;
        } else {
            mArt = nullptr;
            mCount = 0;
        }
    }
    if (mCallback)
        mCallback();
    return kSPNoError;
}

// These are the toolbar kinds that ValueControl::setToolbarID looks up among its table rows.
int SelectedArt::GetToolbarID() const { return mCount > 0 ? 1 : 20; }

void SelectedArt::SetSelectionChangeCB(SelectionChangeCB callback)
{
    // A null callback is ignored, and any earlier callback is kept.
    if (callback)
        mCallback = callback;
}

int SelectedArt::getPrimarySelectedArtIndex()
{
    ILSuite<AIArtSuite> art(trlSBasic, kAIArtSuite, kAIArtSuiteVersion);
    if (!art)
        return 0;
    // Takes the first object whose fully-selected attribute comes back set. An object whose query
    // fails is printed and passed over. When none qualifies, index 0 is returned, so callers with
    // mCount > 0 always get a usable index.
    for (int i = 0; i < mCount; ++i) {
        std::int32_t attributes = 0;
        const AIErr error = art->GetArtUserAttr(Art(i), kArtFullySelected, &attributes);
        if (error != kSPNoError)
            std::printf("GetArtUserAttr error: %d\n", int(error));
        else if (attributes == kArtFullySelected)
            return i;
    }
    std::printf("GetArtUserAttr error: can't find the primary selected art object\n");
    std::fflush(stdout);
    return 0;
}

bool SelectedArt::PrimaryBounds(AIRealRect* bounds)
{
    if (mCount <= 0)
        return false;
    const int primary = getPrimarySelectedArtIndex();
    ILSuite<AIArtSuite> art(trlSBasic, kAIArtSuite, kAIArtSuiteVersion);
    return art && art->GetArtTransformBounds(Art(primary), nullptr, kBoundsFlags, bounds) == kSPNoError;
}

float SelectedArt::GetArtBoundsValue(int which)
{
    AppContext context;
    AIRealRect b {};
    if (!PrimaryBounds(&b))
        return 0;
    // The host's rectangles have top above bottom. For left 10, right 50, top 100 and bottom 40,
    // centre X is 30, centre Y is 70, width is 40 and height is 60.
    switch (which) {
    case kCentreX: return b.left + (b.right - b.left) / 2;
    case kCentreY: return b.top - (b.top - b.bottom) / 2;
    case kWidth: return b.right - b.left;
    case kHeight: return b.top - b.bottom;
    default: return 0;
    }
}

AIErr SelectedArt::SetArtBoundsValue(int which, float value)
{
    AppContext context;
    // The document is redrawn only after the transform succeeds; an error returns before any
    // redraw.
    if (const AIErr error = TransformSelection(which, value); error != kSPNoError)
        return error;
    redrawDocument();
    return kSPNoError;
}

AIErr SelectedArt::TransformSelection(int which, float value)
{
    ILSuite<AIArtSuite> art(trlSBasic, kAIArtSuite, kAIArtSuiteVersion);
    if (!art)
        return art.Error();
    ILSuite<AITransformArtSuite> transform(trlSBasic, kAITransformArtSuite, kAITransformArtSuiteVersion);
    if (!transform)
        return transform.Error();
    ILSuite<AIRealMathSuite> math(trlSBasic, kAIRealMathSuite, kAIRealMathSuiteVersion);
    if (!math)
        return math.Error();
    ILSuite<AIPathSuite> path(trlSBasic, kAIPathSuite, kAIPathSuiteVersion);
    if (!path)
        return path.Error();
    AIRealRect b {};
    // Without primary bounds, the selection is left as it is and the call still returns success.
    if (PrimaryBounds(&b)) {
        const AIReal centreX = b.left + (b.right - b.left) / 2;
        const AIReal centreY = b.top - (b.top - b.bottom) / 2;
        const AIReal width = b.right - b.left;
        const AIReal height = b.top - b.bottom;
        AIRealMatrix matrix {};
        math->AIRealMatrixSetIdentity(&matrix);
        bool apply = true;
        switch (which) {
        // Moves by the gap between the target and the current centre. Setting centre X from 30 to
        // 45 translates every selected object by 15.
        case kCentreX: math->AIRealMatrixConcatTranslate(&matrix, value - centreX, 0); break;
        case kCentreY: math->AIRealMatrixConcatTranslate(&matrix, 0, value - centreY); break;
        case kWidth:
        case kHeight: {
            // A flat object cannot be scaled back out of 0.
            const AIReal size = which == kWidth ? width : height;
            apply = size != 0;
            if (!apply)
                break;
            // Scales about the primary object's centre: the centre is moved to the origin, one
            // axis is scaled and the centre is moved back. Setting width from 40 to 60 scales X by
            // 1.5 and keeps the centre in place.
            math->AIRealMatrixConcatTranslate(&matrix, -centreX, -centreY);
            math->AIRealMatrixConcatScale(&matrix, which == kWidth ? value / size : 1, which == kHeight ? value / size : 1);
            math->AIRealMatrixConcatTranslate(&matrix, centreX, centreY);
            break;
        }
        default: apply = false; break;
        }
        if (apply)
            for (int i = 0; i < mCount; ++i)
                transform->TransformArt(Art(i), &matrix, 1, kTransformObjects);
    }
    return kSPNoError;
}

float SelectedArt::GetArtOpacity()
{
    if (mCount <= 0)
        return 0;
    const int primary = getPrimarySelectedArtIndex();
    ILSuite<AIBlendStyleSuite> blend(trlSBasic, kAIBlendStyleSuite, kAIBlendStyleSuiteVersion);
    // The suite's opacity is a fraction, and multiplying by 100 gives the percent shown in the
    // window; 0.25 becomes 25.
    return blend ? blend->GetOpacity(Art(primary)) * 100 : 0;
}

AIErr SelectedArt::SetArtOpacity(float percent)
{
    if (mCount <= 0)
        return kSPNoError;
    const int primary = getPrimarySelectedArtIndex();
    {
        ILSuite<AIBlendStyleSuite> blend(trlSBasic, kAIBlendStyleSuite, kAIBlendStyleSuiteVersion);
        if (!blend)
            return blend.Error();
        // Only the primary object's opacity changes. The suite's scope closes before
        // redrawDocument acquires the document suite.
        blend->SetOpacity(Art(primary), percent / 100);
    }
    return redrawDocument();
}

AIErr SelectedArt::redrawDocument()
{
    ILSuite<AIDocumentSuite> document(trlSBasic, kAIDocumentSuite, kAIDocumentSuiteVersion);
    if (!document)
        return document.Error();
    return document->RedrawDocument();
}

}
