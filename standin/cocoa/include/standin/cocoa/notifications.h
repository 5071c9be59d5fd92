#pragma once
// The default notification center: observers registered by name (null: any) and sender (null:
// any); posting calls them on the posting thread. Registrations do not keep the observer alive,
// as Cocoa's did not: an observer removes itself before it goes.

#include <standin/cf.h>
#include <standin/cocoa/runtime.h>

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

extern const CFStringRef NSApplicationWillBecomeActiveNotification;

struct NSNotification {
    CFStringRef name;
    const void* object;
};

class NSNotificationCenter {
public:
    static NSNotificationCenter& defaultCenter();

    template <class T, class R>
    void addObserver(T* observer, R (T::*selector)(NSNotification*), CFStringRef name, const void* object)
    {
        add(observer, [observer, selector](NSNotification* notification) { (observer->*selector)(notification); },
            name, object);
    }
    // Every registration of the observer.
    void removeObserver(const NSObject* observer);
    void postNotificationName(CFStringRef name, const void* object);

    // Registrations per notification name ("*" for any), for the hosts' state dumps (ours).
    std::map<std::string, std::size_t> observerCounts() const;

private:
    struct Registration {
        unsigned long id;
        const NSObject* observer;
        std::string name; // empty: any
        const void* object;
        std::function<void(NSNotification*)> call;
    };
    void add(const NSObject* observer, std::function<void(NSNotification*)> call, CFStringRef name, const void* object);

    mutable std::mutex mMutex;
    std::vector<Registration> mRegistrations;
    unsigned long mNextId = 1;
};
