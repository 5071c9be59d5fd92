#pragma once
// URL loading classes over the URL stand-in: URLs (as CF URLs), mutable requests, responses,
// errors and connections. An asynchronous connection loads on a worker thread and tells its
// delegate on the main loop; its time-out is a main-loop timer on the stand-in clock. Nothing is
// cached, so every cache policy loads from the server.

#include <standin/cf.h>
#include <standin/cocoa/foundation.h>
#include <standin/url.h>

#include <memory>
#include <string>

extern const CFStringRef NSURLErrorDomain;

enum NSURLRequestCachePolicy : UInt32 {
    NSURLRequestUseProtocolCachePolicy = 0,
    NSURLRequestReloadIgnoringCacheData = 1,
};

inline constexpr double kNSURLRequestDefaultTimeoutInterval = 60.0;

class NSURL {
public:
    // Autoreleased; null for text that is no URL.
    static CFURLRef URLWithString(CFStringRef text);
};

class NSError {
public:
    NSError(CFStringRef domain, SInt32 code, const std::string& description);
    ~NSError();
    NSError(const NSError&) = delete;
    NSError& operator=(const NSError&) = delete;

    // Both strings live as long as the error.
    CFStringRef domain() const { return mDomain; }
    SInt32 code() const { return mCode; }
    CFStringRef localizedDescription() const { return mDescription; }

private:
    CFStringRef mDomain;
    SInt32 mCode;
    CFStringRef mDescription;
};

class NSMutableURLRequest {
public:
    explicit NSMutableURLRequest(CFURLRef url, NSURLRequestCachePolicy cachePolicy = NSURLRequestUseProtocolCachePolicy,
        double timeoutInterval = kNSURLRequestDefaultTimeoutInterval);
    static std::unique_ptr<NSMutableURLRequest> requestWithURL(CFURLRef url,
        NSURLRequestCachePolicy cachePolicy = NSURLRequestUseProtocolCachePolicy,
        double timeoutInterval = kNSURLRequestDefaultTimeoutInterval);

    // The URL's text; empty when the request was made without one.
    const std::string& URLString() const { return mRequest.url; }
    void setHTTPMethod(CFStringRef method);
    // setValue:forHTTPHeaderField: replaces the field of that name (any letter case); null removes it.
    void setValue(CFStringRef value, CFStringRef field);
    void setHTTPBody(CFDataRef body);
    void setTimeoutInterval(double seconds) { mTimeout = seconds; }
    double timeoutInterval() const { return mTimeout; }
    void setCachePolicy(NSURLRequestCachePolicy policy) { mCachePolicy = policy; }
    NSURLRequestCachePolicy cachePolicy() const { return mCachePolicy; }

    // What the transport sends (ours).
    const standin::url::Request& transportRequest() const { return mRequest; }

private:
    standin::url::Request mRequest;
    NSURLRequestCachePolicy mCachePolicy;
    double mTimeout;
};

class NSHTTPURLResponse {
public:
    explicit NSHTTPURLResponse(standin::url::Response response) : mResponse(std::move(response)) { }
    SInt32 statusCode() const { return SInt32(mResponse.status); }
    // The field's value, empty when the response has none (ours: the text, not a dictionary).
    std::string valueForHeaderField(const std::string& name) const;
    const std::string& URLString() const { return mResponse.url; }

private:
    standin::url::Response mResponse;
};

class NSURLConnection;

// Each message arrives on the main loop; after a failure or the finish nothing more arrives.
class NSURLConnectionDelegate {
public:
    virtual ~NSURLConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(NSURLConnection*, const NSHTTPURLResponse&) { }
    // `data` is valid during the call.
    virtual void connectionDidReceiveData(NSURLConnection*, CFDataRef) { }
    virtual void connectionDidFailWithError(NSURLConnection*, const NSError&) { }
    virtual void connectionDidFinishLoading(NSURLConnection*) { }
};

class NSURLConnection {
public:
    // Starts loading at once. Null when the request has no URL. The delegate is not owned; it
    // hears nothing after cancel or the connection's end.
    static std::unique_ptr<NSURLConnection> connectionWithRequest(const NSMutableURLRequest& request,
        NSURLConnectionDelegate* delegate);
    ~NSURLConnection(); // cancels
    NSURLConnection(const NSURLConnection&) = delete;
    NSURLConnection& operator=(const NSURLConnection&) = delete;

    void cancel();

    // Loads and waits, at most the request's time-out on the stand-in clock. The data (any status)
    // is autoreleased, null on failure; `response` and `error` receive what there is.
    static CFDataRef sendSynchronousRequest(const NSMutableURLRequest& request,
        std::unique_ptr<NSHTTPURLResponse>* response, std::unique_ptr<NSError>* error);

    struct State;

private:
    NSURLConnection() = default;
    std::shared_ptr<State> mState;
};
