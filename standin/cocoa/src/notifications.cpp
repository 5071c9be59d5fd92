/*
 * Keeps a process-wide list of observer registrations, each with an id, an observer, a name
 * filter, an object filter and a callback, all guarded by one mutex. postNotificationName finds
 * the matching registrations while holding the lock, then runs their callbacks one at a time after
 * releasing it. This lets a callback add or remove observers during a post.
 */
#include "standin/cocoa/notifications.h"

#include <algorithm>

const CFStringRef NSApplicationWillBecomeActiveNotification = CFSTR("NSApplicationWillBecomeActiveNotification");

NSNotificationCenter& NSNotificationCenter::defaultCenter()
{
    // Never destroyed: observers in modules' statics may still remove themselves at exit.
    static auto* center = new NSNotificationCenter;
    return *center;
}

void NSNotificationCenter::add(const NSObject* observer, std::function<void(NSNotification*)> call, CFStringRef name,
    const void* object)
{
    // A registration without an observer is not stored.
    if (!observer)
        return;
    std::lock_guard lock(mMutex);
    // An empty name matches any name. Ids come from mNextId, so a post can find each registration
    // again after unlocking.
    mRegistrations.push_back({ mNextId++, observer, name ? standin::cf::ToUtf8(name) : std::string(), object,
        std::move(call) });
}

void NSNotificationCenter::removeObserver(const NSObject* observer)
{
    std::lock_guard lock(mMutex);
    std::erase_if(mRegistrations, [observer](const Registration& r) { return r.observer == observer; });
}

void NSNotificationCenter::postNotificationName(CFStringRef name, const void* object)
{
    const std::string posted = standin::cf::ToUtf8(name);
    std::vector<unsigned long> due;
    {
        std::lock_guard lock(mMutex);
        // A registration matches when its name is empty or equals the posted name, and its object
        // is null or is the posted object. For example, a registration with an empty name and a
        // null object receives every post.
        for (const auto& r : mRegistrations)
            if ((r.name.empty() || r.name == posted) && (!r.object || r.object == object))
                due.push_back(r.id);
    }
    NSNotification notification { name, object };
    for (unsigned long id : due) {
        // An observer removed by an earlier one in this post is not called.
        std::function<void(NSNotification*)> call;
        {
            std::lock_guard lock(mMutex);
            auto it = std::find_if(mRegistrations.begin(), mRegistrations.end(),
                [id](const Registration& r) { return r.id == id; });
            if (it == mRegistrations.end())
                continue;
            // The callback is copied so it can run outside the lock, even if it removes its own
            // registration.
            call = it->call;
        }
        call(&notification);
    }
}

std::map<std::string, std::size_t> NSNotificationCenter::observerCounts() const
{
    std::lock_guard lock(mMutex);
    std::map<std::string, std::size_t> counts;
    for (const auto& r : mRegistrations)
        ++counts[r.name.empty() ? "*" : r.name];
    return counts;
}
