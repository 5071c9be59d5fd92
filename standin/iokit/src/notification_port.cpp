/*
 * Keeps two kinds of watch for a client of published services and delivers them on a run loop.
 * AddMatching watches the service-record folder with inotify and puts services of a class that are
 * already present into an iterator; ServicesChanged runs when the folder changes, appends records
 * not seen before and calls the matching's callback. AddInterest subscribes to one service over a
 * channel to its publishing process, and InterestReadable passes that channel's message frames to
 * the interest callback, reporting termination once when the channel closes. Attach adds the
 * inotify descriptor and each interest's channel to a loop, and Detach removes them while keeping
 * every matching and interest. m_alive is shared with posted tasks and checked after each
 * callback, so a callback that destroys the port ends the dispatch.
 */
#include "notification_port.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace standin;
using namespace standin::iokit;

IONotificationPort::IONotificationPort() = default;

// Clearing the flag first means a dispatch loop that holds a copy of m_alive stops after the
// callback that is running now.
IONotificationPort::~IONotificationPort()
{
    *m_alive = false;
    // Loop sources are removed while the descriptors they poll are still open.
    Detach();
    if (m_inotify >= 0)
        ::close(m_inotify);
    // Drops the reference that AddInterest took with RetainObject for each interest still held.
    for (auto& [handle, interest] : m_interests)
        IOObjectRelease(interest.service);
}

void IONotificationPort::Attach(RunLoop& loop)
{
    // A second Attach while a loop is set is ignored, even when it names a different loop.
    if (m_loop)
        return;
    m_loop = &loop;
    if (m_inotify >= 0)
        m_inotify_source = loop.AddFd(m_inotify, POLLIN, [this](short) { ServicesChanged(); });
    // Interests added before any loop was attached get their sources here; Listen skips any
    // interest that already has one.
    for (auto& [handle, interest] : m_interests)
        Listen(handle, interest);
    // Services that appeared while no loop watched are noticed now.
    if (!m_matchings.empty())
        m_loop->Post([this, alive = std::weak_ptr<bool>(m_alive)] {
            if (alive.lock())
                ServicesChanged();
        });
}

// Only the loop sources go; matchings, interests and channels stay, so a later Attach can add them
// again.
void IONotificationPort::Detach()
{
    if (!m_loop)
        return;
    if (m_inotify_source)
        m_loop->RemoveFd(m_inotify_source);
    m_inotify_source = 0;
    for (auto& [handle, interest] : m_interests) {
        if (interest.fd_source)
            m_loop->RemoveFd(interest.fd_source);
        interest.fd_source = 0;
    }
    m_loop = nullptr;
}

bool IONotificationPort::WatchServices()
{
    // The descriptor is made once. After a failure it is set back to -1, so the next call tries
    // again.
    if (m_inotify >= 0)
        return true;
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        return false;
    // A record written in place or renamed into the folder raises an event. Removing a record does
    // not, and matchings are never told about it.
    if (::inotify_add_watch(m_inotify, ServicesDir().c_str(), IN_MOVED_TO | IN_CREATE | IN_CLOSE_WRITE) < 0) {
        ::close(m_inotify);
        m_inotify = -1;
        return false;
    }
    if (m_loop)
        m_inotify_source = m_loop->AddFd(m_inotify, POLLIN, [this](short) { ServicesChanged(); });
    return true;
}

kern_return_t IONotificationPort::AddMatching(const std::string& class_name, IOServiceMatchingCallback callback,
                                              void* refcon, io_iterator_t iterator)
{
    // Watch first, then list: a service published in between is seen by both, and `seen` keeps
    // it from being reported twice.
    if (!WatchServices())
        return kIOReturnError;
    // `seen` is keyed by (pid, id), the pair that names a record.
    Matching matching { class_name, callback, refcon, iterator, {} };
    std::vector<ServiceRecord> present;
    for (const auto& service : ListServices()) {
        if (service.class_name == class_name) {
            matching.seen.insert({ service.pid, service.id });
            present.push_back(service);
        }
    }
    // Services present now only go into the iterator; the callback is not called for them.
    AppendToIterator(iterator, present);
    m_matchings.push_back(std::move(matching));
    return kIOReturnSuccess;
}

void IONotificationPort::ServicesChanged()
{
    char events[4096];
    // Every queued event is read and thrown away: the folder is listed again as a whole, so one
    // call covers any number of events.
    while (m_inotify >= 0 && ::read(m_inotify, events, sizeof events) > 0) {
    }
    auto services = ListServices();
    auto alive = m_alive;
    // The index and size are read again on each pass, so a matching that a callback adds is also
    // visited.
    for (std::size_t i = 0; i < m_matchings.size(); ++i) {
        auto& matching = m_matchings[i];
        std::vector<ServiceRecord> fresh;
        for (const auto& service : services) {
            // insert() reports true only the first time a pair is met. Example: listed (100,1) and
            // (100,2) with (100,1) already seen gives fresh = {(100,2)}.
            if (service.class_name == matching.class_name && matching.seen.insert({ service.pid, service.id }).second)
                fresh.push_back(service);
        }
        // When the handle no longer names an iterator no callback runs, but the records stay in
        // `seen` and are not offered again.
        if (fresh.empty() || !AppendToIterator(matching.iterator, fresh))
            continue;
        if (matching.callback)
            matching.callback(matching.refcon, matching.iterator);
        // A callback may have destroyed the port, so m_matchings must not be touched after that.
        if (!*alive)
            return;
    }
}

kern_return_t IONotificationPort::AddInterest(const ServiceRecord& service, io_service_t service_handle,
                                              IOServiceInterestCallback callback, void* refcon,
                                              io_object_t notification)
{
    // Subscribes by sending the service id to the publishing process and waiting for its result
    // frame; nothing is stored unless it answers success.
    std::shared_ptr<ProcessChannel> channel = ProcessChannel::Open(service.pid);
    if (!channel)
        return kIOReturnNoDevice;
    Bytes payload;
    PutU32(payload, service.id);
    if (!channel->Send({ kInterestFrame, payload }))
        return kIOReturnNoDevice;
    kern_return_t result = ReadResult(*channel);
    if (result != kIOReturnSuccess)
        return result;
    // This reference is dropped by RemoveInterest or the destructor.
    RetainObject(service_handle);
    auto& interest = m_interests[notification];
    interest = Interest { service_handle, callback, refcon, std::move(channel) };
    if (m_loop)
        Listen(notification, interest);
    return kIOReturnSuccess;
}

void IONotificationPort::Listen(io_object_t notification, Interest& interest)
{
    // Nothing to add when the channel already has a source, the channel was dropped after
    // termination, or no loop is attached.
    if (interest.fd_source || !interest.channel || !m_loop)
        return;
    interest.fd_source = m_loop->AddFd(interest.channel->fd(), POLLIN, [this, notification](short) {
        InterestReadable(notification);
    });
    // Messages that arrived with the subscription's reply are already buffered.
    m_loop->Post([this, notification, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock())
            InterestReadable(notification);
    });
}

void IONotificationPort::RemoveInterest(io_object_t notification)
{
    auto it = m_interests.find(notification);
    if (it == m_interests.end())
        return;
    // A source exists only while a loop is attached; an unknown handle is ignored.
    if (m_loop && it->second.fd_source)
        m_loop->RemoveFd(it->second.fd_source);
    io_service_t service = it->second.service;
    m_interests.erase(it);
    IOObjectRelease(service);
}

void IONotificationPort::InterestReadable(io_object_t notification)
{
    auto alive = m_alive;
    // One read per call: the source is level-triggered, so bytes still waiting call again, and
    // the device task goes back to its loop without another system call.
    bool read = false;
    for (;;) {
        // The interest is looked up again on each pass because a callback may remove it.
        auto it = m_interests.find(notification);
        if (it == m_interests.end() || !it->second.channel)
            return;
        Interest& interest = it->second;
        // The local copy keeps the channel alive even if a callback erases the interest.
        std::shared_ptr<ProcessChannel> channel = interest.channel;
        auto frame = read ? channel->Buffered() : channel->TryReceive();
        read = true;
        // No frame on an open channel means nothing more to read. On a closed channel termination
        // is reported once: if the publisher already sent kIOMessageServiceIsTerminated, no second
        // callback runs.
        if (!frame) {
            if (!channel->closed())
                return;
            // The publisher went away: its service is gone with it.
            if (m_loop && interest.fd_source)
                m_loop->RemoveFd(interest.fd_source);
            interest.fd_source = 0;
            interest.channel.reset();
            if (interest.terminated)
                return;
            interest.terminated = true;
            if (interest.callback)
                interest.callback(interest.refcon, interest.service, kIOMessageServiceIsTerminated, nullptr);
            return;
        }
        // Frames of another kind, shorter than the 4-byte type, or arriving after termination are
        // dropped and the next one is read.
        if (frame->kind != kMessageFrame || frame->payload.size() < 4 || interest.terminated)
            continue;
        natural_t type = GetU32(frame->payload.data());
        // Like a notification buffer, the argument always has room for a whole device record,
        // so a short message cannot make a reader run past its end.
        Bytes argument(frame->payload.begin() + 4, frame->payload.end());
        // Example: a 10-byte payload leaves a 6-byte argument, which is padded with zeros to 256
        // bytes.
        if (argument.size() < kMinimumArgumentBuffer)
            argument.resize(kMinimumArgumentBuffer, 0);
        if (type == kIOMessageServiceIsTerminated)
            interest.terminated = true;
        if (interest.callback)
            interest.callback(interest.refcon, interest.service, type, type == kIOMessageServiceIsTerminated ? nullptr : argument.data());
        if (!*alive)
            return;
    }
}
