#pragma once
// Helpers shared by the feedback window and its behaviours: the framework bundle and its
// pictures, frameless windows, per-title preferences, latent visibility and the control walk.

#include <standin/ppx.h>
#include <standin/toolkit.h>

#include <optional>

namespace Trelvo {

inline constexpr const char* kFeedbackBundleID = "com.karvesta.trelvo.feedback";

// The group that keeps a window and the window it is attached to together.
inline constexpr WindowGroupAttributes kWindowsTogether = kWindowGroupAttrMoveTogether | kWindowGroupAttrLayerTogether
    | kWindowGroupAttrSharedActivation | kWindowGroupAttrHideOnCollapse;

// The framework's own bundle, which is also its current bundle once found; in the plug-ins' copy
// (TRELVO_HUDLET_PLUGIN_COPY) the plug-in's bundle (qvx::GetBundle). Throws RuntimeError 'cfnr'
// "Nil CF reference" when there is none.
CFBundleRef FeedbackBundle();

// "com.karvesta.trelvo" followed by "." and the window's title (alone for an empty title).
PPx::CFString GetPrefsFile(WindowRef window);
// An integer preference of the window's application id; nothing when missing or not a number.
std::optional<SInt32> ReadPrefsInteger(WindowRef window, const char* key);
void WritePrefsInteger(WindowRef window, const char* key, SInt32 value);
void WritePrefsShort(WindowRef window, const char* key, SInt16 value);
void SynchronizePrefs(WindowRef window);

void SetVisibility(HIViewRef view, bool visible);
// Whether the view would show were its window shown: it and all its ancestors are visible.
bool IsLatentlyVisible(HIViewRef view);
// The view with that ControlID signature (ID 0) below the window's root view, or null.
HIViewRef FindViewBySignature(WindowRef window, OSType signature);

// The slider's thumb in the slider's own coordinates. The toolkit answers only the whole control
// for the indicator part's region, so this follows how its slider draws the thumb.
CGRect SliderThumb(ControlRef slider);

// Visits all controls of a window, children before their parent and the last sibling first.
class ControlIterator {
public:
    explicit ControlIterator(WindowRef window);
    void Next();
    void Descend(HIViewRef view);
    bool Done() const { return !IsValidControlHandle(currentView); }
    bool IsNested() const { return parentView != rootView; }
    HIViewRef Root() const { return rootView; }
    HIViewRef operator*() const { return currentView; }

private:
    HIViewRef rootView;
    HIViewRef currentView = nullptr;
    HIViewRef parentView;
};

}
