#include "standin/cocoa/url_loading.h"

#include "standin/cocoa.h"

#include <standin/core.h>
#include <standin/loop.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <strings.h>
#include <thread>

const CFStringRef NSURLErrorDomain = CFSTR("NSURLErrorDomain");

namespace {

std::unique_ptr<NSError> MakeError(int code)
{
    // The error's description comes from standin::url::Describe for the same code.
    return std::make_unique<NSError>(NSURLErrorDomain, SInt32(code), standin::url::Describe(code));
}

CFDataRef CreateData(std::string_view bytes)
{
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()));
}

}

CFURLRef NSURL::URLWithString(CFStringRef text)
{
    if (!text)
        return nullptr;
    CFURLRef url = CFURLCreateWithString(nullptr, text, nullptr);
    // The URL is autoreleased, so the caller does not release it; a string that CF rejects gives
    // null.
    return url ? static_cast<CFURLRef>(NSAutorelease(url)) : nullptr;
}

// The domain is retained, or replaced by a new empty string when null, so the destructor can
// release both members unconditionally.
NSError::NSError(CFStringRef domain, SInt32 code, const std::string& description)
    : mDomain(domain ? static_cast<CFStringRef>(CFRetain(domain)) : standin::cf::CreateStringUtf8(""))
    , mCode(code)
    , mDescription(standin::cf::CreateStringUtf8(description))
{
}

NSError::~NSError()
{
    CFRelease(mDomain);
    CFRelease(mDescription);
}

NSMutableURLRequest::NSMutableURLRequest(CFURLRef url, NSURLRequestCachePolicy cachePolicy, double timeoutInterval)
    : mCachePolicy(cachePolicy)
    , mTimeout(timeoutInterval)
{
    // A null url leaves the URL empty, and both senders refuse a request whose URL string is
    // empty.
    if (url)
        mRequest.url = standin::cf::ToUtf8(CFURLGetString(url));
}

std::unique_ptr<NSMutableURLRequest> NSMutableURLRequest::requestWithURL(CFURLRef url,
    NSURLRequestCachePolicy cachePolicy, double timeoutInterval)
{
    return std::make_unique<NSMutableURLRequest>(url, cachePolicy, timeoutInterval);
}

void NSMutableURLRequest::setHTTPMethod(CFStringRef method)
{
    // A null method resets the request to GET.
    mRequest.method = method ? standin::cf::ToUtf8(method) : "GET";
}

void NSMutableURLRequest::setValue(CFStringRef value, CFStringRef field)
{
    if (!field)
        return;
    std::string name = standin::cf::ToUtf8(field);
    auto& headers = mRequest.headers;
    // Names compare case-insensitively, so setting "Content-Type" first removes "content-type" and
    // any duplicates; at most one entry per name remains, and a null value only removes it.
    std::erase_if(headers, [&](const auto& entry) { return strcasecmp(entry.first.c_str(), name.c_str()) == 0; });
    if (value)
        headers.emplace_back(name, standin::cf::ToUtf8(value));
}

void NSMutableURLRequest::setHTTPBody(CFDataRef body)
{
    // Cleared first so that a null body leaves the request with no body at all.
    mRequest.body.clear();
    if (body)
        mRequest.body.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(body)), std::size_t(CFDataGetLength(body)));
}

std::string NSHTTPURLResponse::valueForHeaderField(const std::string& name) const
{
    // Returns the first case-insensitive match; an absent field gives the same empty string as an
    // empty value.
    for (auto& [field, value] : mResponse.headers)
        if (strcasecmp(field.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

// Shared by the connection, the time-out timer, the worker thread and every posted message.
struct NSURLConnection::State {
    explicit State(standin::url::Request request) : transfer(std::move(request)) { }

    standin::url::Transfer transfer;
    // Main loop only.
    NSURLConnection* owner = nullptr;
    NSURLConnectionDelegate* delegate = nullptr;
    // Once true, no further delegate message is delivered.
    bool ended = false;
    // The time-out timer's id; 0 when none is pending.
    standin::RunLoop::Id timer = 0;

    // Removes any pending time-out timer so that it cannot cancel the transfer after the end;
    // calling it twice is harmless.
    void End()
    {
        ended = true;
        if (timer)
            standin::RunLoop::Main().RemoveTimer(timer);
        timer = 0;
    }
};

std::unique_ptr<NSURLConnection> NSURLConnection::connectionWithRequest(const NSMutableURLRequest& request,
    NSURLConnectionDelegate* delegate)
{
    // An empty URL gives null and no delegate call.
    if (request.URLString().empty())
        return nullptr;
    std::unique_ptr<NSURLConnection> connection(new NSURLConnection);
    auto state = std::make_shared<State>(request.transportRequest());
    state->owner = connection.get();
    state->delegate = delegate;
    connection->mState = state;

    auto& loop = standin::RunLoop::Main();
    // The timer holds only a weak pointer, so it does not keep the state alive, and it does
    // nothing once the state is gone.
    std::weak_ptr<State> weak = state;
    // With timeoutInterval 30 the timer fires 30 s later and cancels with kTimedOut, which the
    // final message reports through connectionDidFailWithError.
    state->timer = loop.AddTimer(standin::Clock::Now() + request.timeoutInterval(), 0, [weak] {
        if (auto state = weak.lock()) {
            // The id is cleared before cancelling so that End does not try to remove a timer that
            // has already fired.
            state->timer = 0;
            state->transfer.Cancel(standin::url::kTimedOut);
        }
    });

    // Captures state by value, so the state lives until both the thread and its posted messages
    // are done, even after the connection is destroyed.
    std::thread([state, &loop] {
        // Each callback becomes a main-loop post that is dropped if the connection has ended or
        // has no delegate by the time it runs.
        auto deliver = [state, &loop](std::function<void(State&)> message) {
            loop.Post([state, message = std::move(message)] {
                if (!state->ended && state->delegate)
                    message(*state);
            });
        };
        auto outcome = state->transfer.Run(
            [&](const standin::url::Response& head) {
                // The head is copied into the message because the callback's reference does not
                // outlive Run.
                deliver([head](State& s) { s.delegate->connectionDidReceiveResponse(s.owner, NSHTTPURLResponse(head)); });
            },
            [&](std::string_view bytes) {
                // The bytes are copied because the string_view is valid only during the callback.
                deliver([bytes = std::string(bytes)](State& s) {
                    CFDataRef data = CreateData(bytes);
                    s.delegate->connectionDidReceiveData(s.owner, data);
                    // Released right after the call, so a delegate that keeps the data must retain
                    // it.
                    CFRelease(data);
                });
            });
        // This message checks ended itself, so a cancelled connection gets neither a finish nor a
        // failure; End runs even without a delegate, so the timer is removed.
        loop.Post([state, error = outcome.error] {
            if (state->ended)
                return;
            state->End();
            if (!state->delegate)
                return;
            if (error != standin::url::kNoError)
                state->delegate->connectionDidFailWithError(state->owner, *MakeError(error));
            else
                state->delegate->connectionDidFinishLoading(state->owner);
        });
    }).detach();
    return connection;
}

NSURLConnection::~NSURLConnection()
{
    // Cancels so that no queued message calls the delegate with this destroyed owner.
    cancel();
}

void NSURLConnection::cancel()
{
    // Does nothing without state or after the end, so a second cancel, or a cancel after
    // finishing, does not cancel the transfer again.
    if (!mState || mState->ended)
        return;
    mState->End();
    // ended is set first, so messages already posted are dropped and the delegate hears nothing
    // about the cancel.
    mState->transfer.Cancel(standin::url::kCancelled);
}

CFDataRef NSURLConnection::sendSynchronousRequest(const NSMutableURLRequest& request,
    std::unique_ptr<NSHTTPURLResponse>* response, std::unique_ptr<NSError>* error)
{
    // Both out-parameters are reset up front, so every failure leaves them null.
    if (response)
        response->reset();
    if (error)
        error->reset();
    if (request.URLString().empty()) {
        if (error)
            *error = MakeError(standin::url::kUnsupportedURL);
        return nullptr;
    }
    standin::url::Transfer transfer(request.transportRequest());
    std::string body;
    standin::url::Outcome outcome;
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    // Only the worker writes body and outcome; the calling thread reads them after done and join.
    std::thread worker([&] {
        auto result = transfer.Run(nullptr, [&](std::string_view bytes) { body.append(bytes); });
        std::lock_guard lock(mutex);
        outcome = std::move(result);
        done = true;
        changed.notify_all();
    });
    // The wait follows the stand-in clock, so a test's virtual clock decides the time-out.
    const double deadline = standin::Clock::Now() + request.timeoutInterval();
    {
        std::unique_lock lock(mutex);
        while (!done) {
            // Wakes at least every 10 ms to check the clock. With a timeout of 5 the deadline is
            // now+5, and Cancel is sent on each wake after that until Run returns.
            changed.wait_for(lock, std::chrono::milliseconds(10));
            if (!done && standin::Clock::Now() >= deadline)
                transfer.Cancel(standin::url::kTimedOut);
        }
    }
    // Joining before return keeps transfer and body alive for as long as the worker uses them.
    worker.join();
    if (outcome.error != standin::url::kNoError) {
        if (error)
            *error = MakeError(outcome.error);
        return nullptr;
    }
    if (response)
        *response = std::make_unique<NSHTTPURLResponse>(outcome.response);
    // An empty body gives a zero-length autoreleased CFData, not null.
    return static_cast<CFDataRef>(NSAutorelease(CreateData(body)));
}
