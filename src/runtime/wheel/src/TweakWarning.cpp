#include "HudletMac.h"
#include "QvxMacUtils.h"
#include "wheel/orbimenuWheelMac.h"

namespace {

constexpr EventTimerInterval kWarningSeconds = 5.0;

class FeedbackCloser;

// The one pending closer, or null.
FeedbackCloser* sFeedbackCloser = nullptr;

// The warning window owns its closer through this observer, so that whatever deletes the
// warning (the closer, the next warning, any other window of the wheel, the closing of the menu)
// cancels the closer with it, and a closer never clears a window it was not made for.
class WarningCloserHolder : public Trelvo::HudletMonitor {
public:
    void Hold(std::unique_ptr<FeedbackCloser> inCloser);
    void Cancel();
    ~WarningCloserHolder() override;

private:
    std::unique_ptr<FeedbackCloser> closer;
};

// Clears the wheel's warning when its time is up.
class FeedbackCloser : public PPx::Timer {
public:
    FeedbackCloser(orbimenuWheelMac* inWheel, WarningCloserHolder& inHolder) : wheel(inWheel), holder(inHolder) {}
    ~FeedbackCloser() override
    {
        if (sFeedbackCloser == this)
            sFeedbackCloser = nullptr;
    }
    void Cancel() { holder.Cancel(); }

protected:
    void DoTimer() override
    {
        sFeedbackCloser = nullptr;
        // Deletes the warning, and this closer with it: nothing of it is used afterwards.
        wheel->SetFeedbackWindow(nullptr);
    }

private:
    orbimenuWheelMac* wheel;
    WarningCloserHolder& holder;
};

void WarningCloserHolder::Hold(std::unique_ptr<FeedbackCloser> inCloser) { closer = std::move(inCloser); }
void WarningCloserHolder::Cancel() { closer.reset(); }
WarningCloserHolder::~WarningCloserHolder() = default;

}

void orbimenuWheelMac::ShowTweakToolWarning(ImageToken* picture, CGPoint point)
{
    if (sFeedbackCloser)
        sFeedbackCloser->Cancel();

    const Point where = GetGlobalPt(point);
    CGImageRef image = picture ? static_cast<CGImageRef>(*picture) : nullptr;
    auto warning = std::make_unique<Trelvo::HudletMac>(where, image, false);
    warning->AttachTo(Window());
    Trelvo::HudletMac& shown = *warning;
    SetFeedbackWindow(std::move(warning));

    const PPx::CFString text(
        CFBundleCopyLocalizedString(qvx::GetBundle().Get(), CFSTR("2ndLevelBlock"), CFSTR("2ndLevelBlock"), nullptr),
        PPx::retain_No);
    shown.SetText(text.Get(), true);
    shown.Show(true, Trelvo::Hudlet::kNoFade);

    auto holder = std::make_unique<WarningCloserHolder>();
    auto closer = std::make_unique<FeedbackCloser>(this, *holder);
    closer->Install(GetMainEventLoop(), kWarningSeconds, kEventDurationForever);
    sFeedbackCloser = closer.get();
    holder->Hold(std::move(closer));
    // The window takes the observer over.
    shown.SetMonitor(holder.release());
}
