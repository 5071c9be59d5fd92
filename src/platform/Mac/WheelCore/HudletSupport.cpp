/*
 * Finds the feedback framework's bundle and builds per-window preference domains from window
 * titles, with integer reads and writes through them. It also offers view helpers: visibility
 * checked up the ancestor chain, lookup by ControlID signature, slider thumb geometry and
 * ControlIterator. The iterator is built once, read with operator*, and advanced with Next until
 * Done. Construction descends to the deepest last descendant of the root. Next steps to the
 * previous sibling and descends again, or climbs to the parent when no valid sibling remains, so
 * children come before their parent.
 */
#include "HudletSupport.h"

#include <QvxMacUtils.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace Trelvo {

#if TRELVO_HUDLET_PLUGIN_COPY

// Compiled into a plug-in: the resources lie in the plug-in's own bundle, the process-wide one of
// the qvx utilities, which this copy leaves as it is.
CFBundleRef FeedbackBundle()
{
    CFBundleRef bundle = qvx::GetBundle().UseRef();
    // In the plug-in copy, a process without a bundle throws here rather than returning null.
    PPx::ThrowIfNilCF(bundle);
    return bundle;
}

#else

namespace {

// A loaded framework is a known bundle: ours is "Hudlet.framework", the folder the installed library
// lies in; in the build tree the bundle lies beside the library.
CFBundleRef OpenLibraryBundle()
{
    Dl_info info {};
    // Resolving the address of a function in this image gives the path of the library file that
    // holds this code. Failure gives null and leaves the caller to throw.
    if (!dladdr(reinterpret_cast<void*>(&OpenLibraryBundle), &info) || !info.dli_fname)
        return nullptr;
    // Installed, the library sits inside Hudlet.framework, so its folder already has that name. In
    // the build tree the folder is the library's own, and the bundle name is appended.
    auto folder = std::filesystem::absolute(info.dli_fname).parent_path();
    if (folder.filename() != "Hudlet.framework")
        folder /= "Hudlet.framework";
    PPx::CFString path(folder.string());
    PPx::CFURL url(path.Get(), true);
    return CFBundleCreate(nullptr, url.Get());
}

}

CFBundleRef FeedbackBundle()
{
    // A bundle that is already loaded is found by identifier without touching the file system.
    PPx::CFString identifier(kFeedbackBundleID);
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(identifier.Get());
    if (!bundle) {
        // The returned reference is not used. The lookup below is simply retried after the bundle
        // has been opened from the library's folder.
        OpenLibraryBundle();
        bundle = CFBundleGetBundleWithIdentifier(identifier.Get());
        // The framework's own pictures (the pop-up arrows among them) come from its bundle.
        if (bundle)
            qvx::SetBundle(PPx::CFString(standin::cf::BundlePath(bundle)).Get());
    }
    // Throws when neither the lookup nor opening the library's folder produced the bundle.
    PPx::ThrowIfNilCF(bundle);
    return bundle;
}

#endif

// For example, a window titled "Volume" gives "com.karvesta.trelvo.Volume". A failed title copy or
// an empty title gives the bare id.
PPx::CFString GetPrefsFile(WindowRef window)
{
    PPx::CFString id("com.karvesta.trelvo");
    CFStringRef title = nullptr;
    if (CopyWindowTitleAsCFString(window, &title) == noErr && title) {
        // The copied title is adopted without an extra retain, so it is released exactly once when
        // held goes.
        PPx::CFString held(title, PPx::retain_No);
        if (!held.IsEmpty()) {
            id.Append(CFSTR("."));
            id.Append(held.Get());
        }
    }
    return id;
}

// The copied value is owned here and released on every path once it is non-null. A non-number, or
// a number that cannot be read losslessly as 32 bits, gives nothing.
std::optional<SInt32> ReadPrefsInteger(WindowRef window, const char* key)
{
    PPx::CFString name(key);
    PPx::CFString app = GetPrefsFile(window);
    CFPropertyListRef value = CFPreferencesCopyAppValue(name.Get(), app.Get());
    if (!value)
        return std::nullopt;
    std::optional<SInt32> result;
    SInt32 number = 0;
    if (CFGetTypeID(value) == CFNumberGetTypeID()
        && CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number))
        result = number;
    CFRelease(value);
    return result;
}

void WritePrefsInteger(WindowRef window, const char* key, SInt32 value)
{
    PPx::CFString name(key);
    PPx::CFString app = GetPrefsFile(window);
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
    // The write is pending in the preferences cache until SynchronizePrefs flushes this window's
    // domain.
    CFPreferencesSetAppValue(name.Get(), number, app.Get());
    CFRelease(number);
}

void WritePrefsShort(WindowRef window, const char* key, SInt16 value)
{
    PPx::CFString name(key);
    PPx::CFString app = GetPrefsFile(window);
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt16Type, &value);
    CFPreferencesSetAppValue(name.Get(), number, app.Get());
    CFRelease(number);
}

void SynchronizePrefs(WindowRef window)
{
    PPx::CFString app = GetPrefsFile(window);
    // Flushes the pending writes of this window's domain only; other titles keep their own
    // domains.
    CFPreferencesAppSynchronize(app.Get());
}

void SetVisibility(HIViewRef view, bool visible) { HIViewSetVisible(view, visible); }

bool IsLatentlyVisible(HIViewRef view)
{
    // A null view counts as hidden. Otherwise the first hidden view on the way up to the root
    // decides.
    if (!view)
        return false;
    // The toolkit's own answer is the view's flag alone.
    for (HIViewRef v = view; v; v = HIViewGetSuperview(v))
        if (!HIViewIsLatentlyVisible(v))
            return false;
    return true;
}

HIViewRef FindViewBySignature(WindowRef window, OSType signature)
{
    HIViewRef view = nullptr;
    // The search starts at the root with ID 0. A lookup error is turned into null.
    if (HIViewFindByID(HIViewGetRoot(window), HIViewID { signature, 0 }, &view) != noErr)
        return nullptr;
    return view;
}

CGRect SliderThumb(ControlRef slider)
{
    HIRect bounds {};
    if (!slider || HIViewGetBounds(slider, &bounds) != noErr)
        return CGRectMake(0, 0, 0, 0);
    // The range is computed in double so that, for example, INT_MIN..INT_MAX cannot overflow. An
    // empty or inverted range pins the thumb to the left.
    const double range = double(GetControl32BitMaximum(slider)) - GetControl32BitMinimum(slider);
    const double fraction = range > 0 ? (double(GetControl32BitValue(slider)) - GetControl32BitMinimum(slider)) / range : 0;
    const CGFloat thumb = std::min<CGFloat>(bounds.size.height, 12);
    // Example: bounds 100×20, range 0..10 and value 5 give a thumb of min(20,12)=12, x =
    // 0.5×(100−12) = 44 and y = (20−12)/2 = 4, so the thumb is (44,4,12,12).
    return CGRectMake(fraction * (bounds.size.width - thumb), (bounds.size.height - thumb) / 2, thumb, thumb);
}

ControlIterator::ControlIterator(WindowRef window) : rootView(HIViewGetRoot(window)), parentView(rootView)
{
    // Starts at the root's last child, so siblings are later visited last to first.
    Descend(HIViewGetLastSubview(rootView));
}

void ControlIterator::Descend(HIViewRef view)
{
    currentView = view;
    // Goes down the chain of last subviews while both the view and its last child are valid
    // controls, stopping at the deepest one.
    while (IsValidControlHandle(currentView) && IsValidControlHandle(HIViewGetLastSubview(currentView))) {
        parentView = currentView;
        currentView = HIViewGetLastSubview(currentView);
    }
}

void ControlIterator::Next()
{
    Descend(HIViewGetPreviousView(currentView));
    // With no previous sibling, the walk returns to the parent. Once the parent is the root,
    // currentView stays invalid and Done becomes true.
    if (!IsValidControlHandle(currentView) && parentView != rootView) {
        currentView = parentView;
        parentView = HIViewGetSuperview(parentView);
    }
}

}
