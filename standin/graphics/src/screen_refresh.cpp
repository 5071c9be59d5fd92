#include "standin/screen_refresh.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Registration = std::pair<CGScreenRefreshCallback, void*>;

// The list of (callback, user parameter) pairs lives in one function-local static;
// FireScreenRefresh passes the dirty rectangles to each registered pair.
std::vector<Registration>& Registrations()
{
    static std::vector<Registration> registrations;
    return registrations;
}

}

CGError CGRegisterScreenRefreshCallback(CGScreenRefreshCallback callback, void* userParameter)
{
    if (!callback)
        return kCGErrorIllegalArgument;
    auto& all = Registrations();
    const Registration registration {callback, userParameter};
    // The same pair is stored at most once, but one callback with two different parameters is
    // stored twice.
    if (std::find(all.begin(), all.end(), registration) == all.end())
        all.push_back(registration);
    return kCGErrorSuccess;
}

void CGUnregisterScreenRefreshCallback(CGScreenRefreshCallback callback, void* userParameter)
{
    auto& all = Registrations();
    // Removes only the exact pair; an unknown pair leaves the list unchanged.
    all.erase(std::remove(all.begin(), all.end(), Registration {callback, userParameter}), all.end());
}

namespace standin::graphics {

void FireScreenRefresh(const std::vector<CGRect>& rects)
{
    if (rects.empty())
        return;
    // A call-back may unregister itself or another one.
    const std::vector<Registration> snapshot = Registrations();
    for (const Registration& registration : snapshot)
        if (std::find(Registrations().begin(), Registrations().end(), registration) != Registrations().end())
            registration.first(CGRectCount(rects.size()), rects.data(), registration.second);
}

std::size_t ScreenRefreshCallbackCount() { return Registrations().size(); }

}
