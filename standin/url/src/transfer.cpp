/*
 * Runs one Request through libcurl's multi interface, one hop at a time. Run checks each hop's URL
 * with CheckURL and fills a Hop; RunHop then drives a fresh easy handle on the Transfer's multi
 * handle until it finishes or Cancel sets a code. The Hop is the state the libcurl callbacks
 * share: OnHeader collects the current response's status and fields, OnBody counts body bytes and
 * forwards them unless the response is a redirect, and OnOpenSocket checks each resolved address
 * before a socket is made. A redirect target goes back into Run's loop, so every hop passes the
 * guard again. Each Run ends with one RecordTransfer entry.
 */
#include "internal.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <standin/core/read_file.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace standin::url {

namespace {

void GlobalInit()
{
    static std::once_flag once;
    // curl_global_init must run once before any handle is made and is not thread-safe, so
    // call_once guards it across all Transfers.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool HasLineBreakOrNul(const std::string& text)
{
    // The explicit length of 3 keeps the NUL in the set; without it the constructor would stop at
    // the NUL and only CR and LF would be caught.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool SameName(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// Adds the certificates of TRELVO_STANDIN_CA_FILE to the ones the system trusts.
CURLcode AddExtraTrust(CURL*, void* context, void*)
{
    const char* file = std::getenv("TRELVO_STANDIN_CA_FILE");
    // Every failure returns CURLE_OK, so a missing or unreadable file only means no added trust;
    // peer verification still runs against the system store.
    if (!file || !*file)
        return CURLE_OK;
    const standin::FileRead read = standin::ReadUserFile(file, standin::kMostPropertyListBytes);
    if (!read.ok())
        return CURLE_OK;
    BIO* in = BIO_new_mem_buf(read.bytes.data(), int(read.bytes.size()));
    if (!in)
        return CURLE_OK;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    // Every PEM certificate in the file is added in turn. The store keeps its own reference, so
    // each parsed copy is freed right after.
    while (X509* certificate = PEM_read_bio_X509(in, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate);
        X509_free(certificate);
    }
    BIO_free(in);
    return CURLE_OK;
}

// Codes not listed, such as receive or send errors, fall to kNetworkConnectionLost.
int MapCurlError(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return kNoError;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return kUnsupportedURL;
    case CURLE_COULDNT_RESOLVE_HOST: return kCannotFindHost;
    case CURLE_COULDNT_CONNECT: return kCannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return kTimedOut;
    case CURLE_PEER_FAILED_VERIFICATION: return kServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT: return kSecureConnectionFailed;
    default: return kNetworkConnectionLost;
    }
}

struct Hop {
    bool plainHttp = false;
    // Set by OnOpenSocket when it refuses an address; RunHop reports it ahead of libcurl's own
    // connect error.
    bool refusedAtConnect = false;
    bool tooLong = false;
    bool redirect = false;
    // Makes onResponse run at most once per hop, whether the first body piece or the end of Run
    // triggers it.
    bool responseSent = false;
    long status = 0;
    std::size_t received = 0;
    Headers headers;
    CURL* easy = nullptr;
    std::string url;
    // These point at Run's own function objects and stay valid only while RunHop runs.
    const std::function<void(const Response&)>* onResponse = nullptr;
    const std::function<void(std::string_view)>* onData = nullptr;

    Response Head() const
    {
        Response response;
        response.status = status;
        response.url = url;
        response.headers = headers;
        return response;
    }

    void SendResponse()
    {
        if (responseSent)
            return;
        responseSent = true;
        if (*onResponse)
            (*onResponse)(Head());
    }
};

size_t OnHeader(char* data, size_t size, size_t count, void* context)
{
    auto* hop = static_cast<Hop*>(context);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // Each status line starts the head over. After a 100 Continue and then a 200, only the 200's
    // fields remain.
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line: interim responses leave no fields behind.
        hop->headers.clear();
        long status = 0;
        curl_easy_getinfo(hop->easy, CURLINFO_RESPONSE_CODE, &status);
        hop->status = status;
        return size * count;
    }
    // Lines without a colon, such as the blank line that ends the head, are dropped. Leading
    // blanks of a value are trimmed, trailing ones are kept.
    auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        auto start = value.find_first_not_of(" \t");
        hop->headers.emplace_back(line.substr(0, colon), start == std::string::npos ? "" : value.substr(start));
    }
    return size * count;
}

bool HasLocation(const Headers& headers)
{
    for (auto& [name, value] : headers)
        if (SameName(name, "Location") && !value.empty())
            return true;
    return false;
}

size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    auto* hop = static_cast<Hop*>(context);
    const size_t bytes = size * count;
    // Redirect bodies count too. With 1048000 bytes already received, a 1000-byte piece would pass
    // 1048576, so returning 0 makes libcurl abort with a write error, which RunHop reports as
    // kDataLengthExceedsMaximum.
    if (hop->received + bytes > kMaxResponseBytes) {
        hop->tooLong = true;
        return 0;
    }
    hop->received += bytes;
    curl_easy_getinfo(hop->easy, CURLINFO_RESPONSE_CODE, &hop->status);
    // A redirect's body is swallowed: it is not passed to onData, and no head is sent for it.
    if (IsRedirectStatus(hop->status) && HasLocation(hop->headers)) {
        hop->redirect = true;
        return bytes;
    }
    hop->SendResponse();
    if (*hop->onData)
        (*hop->onData)(std::string_view(data, bytes));
    return bytes;
}

curl_socket_t OnOpenSocket(void* context, curlsocktype, curl_sockaddr* address)
{
    auto* hop = static_cast<Hop*>(context);
    // With the guard off, plain http is still held to loopback addresses, which covers a loopback
    // name that resolves elsewhere.
    if ((GuardEnabled() || hop->plainHttp) && !IsLoopbackAddress(&address->addr)) {
        hop->refusedAtConnect = true;
        // Returning CURL_SOCKET_BAD makes libcurl fail the connect for this address.
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype, address->protocol);
}

}

struct Transfer::Impl {
    Request request;
    CURLM* multi = nullptr;
    // The first non-zero code wins. Nothing clears it, so a Cancel before Run, and every later Run
    // of this Transfer, ends with that code.
    std::atomic<int> cancelCode { kNoError };

    int RunHop(Hop& hop, const std::string& method, const std::string& body);
};

Transfer::Transfer(Request request) : m_impl(std::make_unique<Impl>())
{
    GlobalInit();
    m_impl->request = std::move(request);
    // If curl_multi_init fails, multi stays null and Run fails with kNetworkConnectionLost.
    m_impl->multi = curl_multi_init();
}

Transfer::~Transfer()
{
    if (m_impl->multi)
        curl_multi_cleanup(m_impl->multi);
}

void Transfer::Cancel(int code)
{
    int expected = kNoError;
    // Passing kNoError is turned into kCancelled, so any call to Cancel registers.
    m_impl->cancelCode.compare_exchange_strong(expected, code == kNoError ? kCancelled : code);
    if (m_impl->multi)
        curl_multi_wakeup(m_impl->multi);
}

int Transfer::Impl::RunHop(Hop& hop, const std::string& method, const std::string& body)
{
    CURL* easy = curl_easy_init();
    if (!easy)
        return kNetworkConnectionLost;
    hop.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, hop.url.c_str());
    // libcurl does no redirects itself and uses no proxy, so Run can re-check every hop. NOSIGNAL
    // keeps libcurl from using signals on this thread.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The CA cache is disabled, so each handle builds its trust store anew and AddExtraTrust
    // extends it.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, AddExtraTrust);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &hop);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &hop);

    // Only the request's own fields and the transport's Host and Content-Length go out.
    curl_slist* fields = nullptr;
    bool hasType = false;
    bool hasAccept = false;
    for (auto& [name, value] : request.headers) {
        if (name.empty() || name.find(':') != std::string::npos || HasLineBreakOrNul(name) || HasLineBreakOrNul(value))
            continue; // a field that would split into more fields is not sent
        hasType = hasType || SameName(name, "Content-Type");
        hasAccept = hasAccept || SameName(name, "Accept");
        // In libcurl, "Name;" sends a field with an empty value, while "Name:" would remove it.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        fields = curl_slist_append(fields, line.c_str());
    }
    // Empty "Name:" entries remove libcurl's default Expect, Content-Type and Accept fields.
    fields = curl_slist_append(fields, "Expect:");
    if (!hasType)
        fields = curl_slist_append(fields, "Content-Type:");
    if (!hasAccept)
        fields = curl_slist_append(fields, "Accept:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, fields);

    // A POST with an empty body still sends a zero-length body. Another method with a body, such
    // as PUT, sends it with that method name. libcurl does not copy POSTFIELDS, so the body must
    // outlive the hop, which Run's local string does.
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (method == "POST" || !body.empty()) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        }
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    CURLcode result = CURLE_OK;
    curl_multi_add_handle(multi, easy);
    bool finished = false;
    // A Cancel leaves this loop; the easy handle is then removed and cleaned up, which aborts the
    // transfer.
    while (!finished && cancelCode.load() == kNoError) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                finished = true;
            }
        }
        // If nothing is running and no DONE message came, the hop is taken as finished with
        // CURLE_OK.
        if (!finished && running == 0)
            finished = true;
        // The poll waits up to 1000 ms for socket activity or Cancel's wakeup.
        if (!finished)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &hop.status);
    std::string target;
    // A redirect needs a clean finish, one of 301, 302, 303, 307 or 308, and a non-empty Location.
    // libcurl gives the target as an absolute URL resolved against this hop's URL.
    if (finished && result == CURLE_OK && IsRedirectStatus(hop.status) && HasLocation(hop.headers)) {
        char* location = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            target = location;
        hop.redirect = !target.empty();
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(fields);
    hop.easy = nullptr;

    // Checks are ordered: cancel first, then a guard refusal (counted), then oversize, then
    // libcurl's error. A refused connect therefore never shows as libcurl's connect error.
    if (int cancelled = cancelCode.load(); cancelled != kNoError)
        return cancelled;
    if (hop.refusedAtConnect) {
        CountRefusal();
        return kCannotConnectToHost;
    }
    if (hop.tooLong)
        return kDataLengthExceedsMaximum;
    if (result != CURLE_OK)
        return MapCurlError(result);
    // The URL is replaced only on success, so Run reads the next hop from it.
    if (hop.redirect)
        hop.url = target;
    return kNoError;
}

Outcome Transfer::Run(std::function<void(const Response&)> onResponse, std::function<void(std::string_view)> onData)
{
    Outcome outcome;
    std::string url = m_impl->request.url;
    // An empty method is treated as GET here and in the record.
    std::string method = m_impl->request.method.empty() ? "GET" : m_impl->request.method;
    std::string body = m_impl->request.body;
    if (!m_impl->multi)
        outcome.error = kNetworkConnectionLost;
    // hops counts completed hops. Hops 0 to 4 may redirect, so five redirects are followed, and a
    // redirect from hop 5 ends with kTooManyRedirects.
    for (int hops = 0; outcome.error == kNoError; ++hops) {
        if (int cancelled = m_impl->cancelCode.load(); cancelled != kNoError) {
            outcome.error = cancelled;
            break;
        }
        // Every redirect target is checked again, so an https page cannot send the transfer on to
        // plain http elsewhere.
        if (int refused = CheckURL(url); refused != kNoError) {
            outcome.error = refused;
            break;
        }
        Hop hop;
        hop.url = url;
        hop.plainHttp = strncasecmp(url.c_str(), "http:", 5) == 0;
        hop.onResponse = &onResponse;
        hop.onData = &onData;
        outcome.error = m_impl->RunHop(hop, method, body);
        if (outcome.error != kNoError)
            break;
        if (hop.redirect) {
            if (hops == kMaxRedirects) {
                outcome.error = kTooManyRedirects;
                break;
            }
            // As browsers do: a POST answered by 301, 302 or 303 goes on as a GET.
            if (hop.status == 303 || ((hop.status == 301 || hop.status == 302) && method == "POST")) {
                method = "GET";
                body.clear();
            }
            url = hop.url;
            continue;
        }
        // This covers responses with no body, such as HEAD or 204, where OnBody never sent the
        // head.
        hop.SendResponse();
        outcome.response = hop.Head();
        break;
    }
    // The record keeps the request's first URL and method, not the final hop's. Its status is 0
    // when the transfer failed.
    RecordTransfer({ m_impl->request.url, m_impl->request.method.empty() ? "GET" : m_impl->request.method,
        outcome.error, outcome.response.status });
    return outcome;
}

}
