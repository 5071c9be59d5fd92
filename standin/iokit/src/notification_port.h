#pragma once
// A notification port: first-match watches over the service records and general-interest
// subscriptions to services, serviced on the loop its run-loop source is added to.

#include "objects.h"
#include "standin/loop.h"

#include <map>
#include <set>
#include <string>

struct IONotificationPort {
    IONotificationPort();
    ~IONotificationPort();
    IONotificationPort(const IONotificationPort&) = delete;
    IONotificationPort& operator=(const IONotificationPort&) = delete;

    void Attach(standin::RunLoop& loop);
    void Detach();

    // Watches for services of `class_name`; the services present now go into `iterator`.
    kern_return_t AddMatching(const std::string& class_name, IOServiceMatchingCallback callback, void* refcon,
                              io_iterator_t iterator);
    kern_return_t AddInterest(const standin::iokit::ServiceRecord& service, io_service_t service_handle,
                              IOServiceInterestCallback callback, void* refcon, io_object_t notification);
    void RemoveInterest(io_object_t notification);

    CFRunLoopSourceRef source = nullptr;
    std::weak_ptr<bool> alive() const { return m_alive; }

private:
    struct Matching {
        std::string class_name;
        IOServiceMatchingCallback callback;
        void* refcon;
        io_iterator_t iterator;
        std::set<std::pair<pid_t, UInt32>> seen;
    };
    struct Interest {
        io_service_t service;
        IOServiceInterestCallback callback;
        void* refcon;
        std::shared_ptr<standin::ProcessChannel> channel;
        standin::RunLoop::Id fd_source = 0;
        bool terminated = false;
    };

    bool WatchServices();
    void ServicesChanged();
    void InterestReadable(io_object_t notification);
    void Listen(io_object_t notification, Interest& interest);

    standin::RunLoop* m_loop = nullptr;
    int m_inotify = -1;
    standin::RunLoop::Id m_inotify_source = 0;
    std::vector<Matching> m_matchings;
    std::map<io_object_t, Interest> m_interests;
    // Cleared when the port goes away, so that a callback that destroys it ends the dispatch.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
