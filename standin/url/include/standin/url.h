#pragma once
// URL loading over libcurl: one transfer at a time per Transfer object, run on the calling thread
// and cancellable from any other. Only "http" and "https" are loaded; hosts other than loopback are
// refused unless the guard is off (TRELVO_STANDIN_URL_GUARD=off), plain http goes only to loopback,
// certificates are always verified (TRELVO_STANDIN_CA_FILE adds one trusted certificate), no proxy
// is used and redirects are followed one hop at a time, each hop checked again.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin::url {

// The platform's URL error codes.
enum ErrorCode : int {
    kNoError = 0,
    kCancelled = -999,
    kTimedOut = -1001,
    kUnsupportedURL = -1002,
    kCannotFindHost = -1003,
    kCannotConnectToHost = -1004,
    kNetworkConnectionLost = -1005,
    kTooManyRedirects = -1007,
    kSecureConnectionRequired = -1022,
    kDataLengthExceedsMaximum = -1103,
    kSecureConnectionFailed = -1200,
    kServerCertificateUntrusted = -1202,
};

inline constexpr std::size_t kMaxResponseBytes = 1 << 20;
inline constexpr int kMaxRedirects = 5;

// Our own words for a code; a generic text for codes we do not produce.
std::string Describe(int code);

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string url;
    std::string method = "GET";
    Headers headers;
    std::string body;
};

struct Response {
    long status = 0;
    std::string url; // after redirects
    Headers headers;
};

struct Outcome {
    int error = kNoError;
    Response response;
};

// What the guard decides about one URL before any look-up: kNoError when it may be loaded.
int CheckURL(const std::string& url);
bool GuardEnabled();
// Host text as a URL gives it ("localhost", "127.0.0.1", "[::1]"): whether it names loopback.
bool IsLoopbackHost(std::string host);

class Transfer {
public:
    explicit Transfer(Request request);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Loads the request. `onResponse` runs once with the final response's head, `onData` with each
    // piece of its body (at most kMaxResponseBytes in all), both on this thread.
    Outcome Run(std::function<void(const Response&)> onResponse, std::function<void(std::string_view)> onData);
    // Ends a running (or the next) Run with `code`. Safe from any thread.
    void Cancel(int code = kCancelled);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Every transfer of this process, in the order they ended (ours, for tests).
struct TransferRecord {
    std::string url;
    std::string method;
    int error = kNoError;
    long status = 0;
};
std::vector<TransferRecord> Transfers();
// Hosts the guard refused, by name or at connect time.
unsigned RefusedByGuard();
void ResetRecords();

}
