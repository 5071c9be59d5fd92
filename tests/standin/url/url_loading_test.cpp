#include <registration_server/registration_server_process.h>
#include <standin/cocoa.h>
#include <standin/cocoa/url_loading.h>
#include <standin/core.h>
#include <standin/loop.h>
#include <standin/url.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using registration_server::testing::RegistrationServerProcess;

namespace {

// Sets an environment variable for one test.
class ScopedEnv {
public:
    // Copies any earlier value into m_old before setenv overwrites it, so the destructor can
    // restore it.
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    // Restores the earlier value, or removes the variable if it had none, so a test's setting
    // never reaches the next test.
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Keeps the caller's pointer rather than a copy, so the name must outlive the object; the
    // tests pass string literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Hands the new UTF-8 string to NSAutorelease, so callers never release it; it lives as long as
// the fixture's pool.
CFStringRef Text(const std::string& text)
{
    return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(text)));
}

NSMutableURLRequest RequestFor(const std::string& url)
{
    // Ignores cached data, so each load in a test goes out to the server.
    return NSMutableURLRequest(NSURL::URLWithString(Text(url)), NSURLRequestReloadIgnoringCacheData);
}

// A zero status or error means the load gave none. hasData is kept apart from body because a 200
// with an empty body still has data.
struct SyncResult {
    std::string body;
    int status = 0;
    int error = 0;
    bool hasData = false;
};

SyncResult LoadSync(const NSMutableURLRequest& request)
{
    std::unique_ptr<NSHTTPURLResponse> response;
    std::unique_ptr<NSError> error;
    CFDataRef data = NSURLConnection::sendSynchronousRequest(request, &response, &error);
    SyncResult result;
    result.hasData = data != nullptr;
    if (data)
        result.body.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), std::size_t(CFDataGetLength(data)));
    if (response)
        result.status = response->statusCode();
    if (error)
        result.error = error->code();
    return result;
}

// Records the delegate messages in order, as a form's document would see them.
struct RecordingDelegate : NSURLConnectionDelegate {
    std::vector<std::string> messages;
    std::string data;
    int status = 0;
    int error = 0;
    bool done = false;
    bool offMainThread = false;
    // Captured on construction, which happens on the test thread that also runs the main loop.
    std::thread::id mainThread = std::this_thread::get_id();

    // Sticky: one callback off the main thread keeps the flag set for good.
    void Check() { offMainThread = offMainThread || std::this_thread::get_id() != mainThread; }
    void connectionDidReceiveResponse(NSURLConnection*, const NSHTTPURLResponse& response) override
    {
        Check();
        messages.push_back("response");
        status = response.statusCode();
    }
    void connectionDidReceiveData(NSURLConnection*, CFDataRef bytes) override
    {
        Check();
        // Folds consecutive data chunks into a single "data" entry, so the order check does not
        // depend on chunking. Three chunks after a response still record "response", "data".
        if (messages.empty() || messages.back() != "data")
            messages.push_back("data");
        data.append(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes)), std::size_t(CFDataGetLength(bytes)));
    }
    void connectionDidFailWithError(NSURLConnection*, const NSError& failure) override
    {
        Check();
        messages.push_back("fail");
        error = failure.code();
        done = true;
    }
    void connectionDidFinishLoading(NSURLConnection*) override
    {
        Check();
        messages.push_back("finish");
        done = true;
    }
};

// Runs the main loop until `done` or a few real seconds have passed.
template <class Predicate>
bool PumpUntil(Predicate done, double seconds = 20)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Runs the loop in 0.02-second slices. A predicate that always returns false makes this a
    // plain wait of `seconds`.
    while (!done() && std::chrono::steady_clock::now() < end)
        standin::RunLoop::Main().RunOnce(0.02);
    // Asks once more, so a condition met during the last slice still counts as success.
    return done();
}

// A loopback port nobody listens on.
int ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads. With no
    // listen call and the socket closed, nothing accepts on that port.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class URLLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder());
        standin::url::ResetRecords();
    }
    // Runs even after a failed assertion, so a virtual clock never leaks into the next test.
    void TearDown() override { standin::Clock::UseVirtual(false); }
    fs::path folder() const { return env.root() / "service"; }
    void WriteFile(const std::string& name, const std::string& text) { std::ofstream(folder() / name) << text; }

    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;
};

}

TEST_F(URLLoading, GuardAndTransportRuleDecideBeforeAnyLookUp)
{
    struct Case {
        const char* url;
        int guardOn;
        int guardOff;
    };
    // guardOn is the code expected with the guard variable unset, guardOff the code with it set to
    // "off". Loopback names pass either way, and plain http to other hosts or other schemes fail
    // either way. Only https to non-loopback hosts changes.
    const Case cases[] = {
        { "http://127.0.0.1:9/x", 0, 0 },
        { "http://127.8.9.10/x", 0, 0 },
        { "http://LOCALHOST/x", 0, 0 },
        { "https://localhost./x", 0, 0 },
        { "http://[::1]:80/x", 0, 0 },
        { "https://example.com/register", standin::url::kCannotFindHost, 0 },
        { "https://192.0.2.7/register", standin::url::kCannotConnectToHost, 0 },
        { "https://[2001:db8::1]/", standin::url::kCannotConnectToHost, 0 },
        { "https://0x7f000001.example/", standin::url::kCannotFindHost, 0 },
        { "http://example.com/register", standin::url::kSecureConnectionRequired, standin::url::kSecureConnectionRequired },
        { "http://10.1.2.3/", standin::url::kSecureConnectionRequired, standin::url::kSecureConnectionRequired },
        { "ftp://127.0.0.1/file", standin::url::kUnsupportedURL, standin::url::kUnsupportedURL },
        { "file:///etc/passwd", standin::url::kUnsupportedURL, standin::url::kUnsupportedURL },
        { "mailto:someone@example.com", standin::url::kUnsupportedURL, standin::url::kUnsupportedURL },
        { "not a url", standin::url::kUnsupportedURL, standin::url::kUnsupportedURL },
        { "", standin::url::kUnsupportedURL, standin::url::kUnsupportedURL },
    };
    unsetenv("TRELVO_STANDIN_URL_GUARD");
    for (auto& c : cases)
        EXPECT_EQ(standin::url::CheckURL(c.url), c.guardOn) << c.url;
    // The four https rows to non-loopback hosts are what the guard refused; refusals by the
    // transport rule or for the scheme are not counted.
    EXPECT_EQ(standin::url::RefusedByGuard(), 4u);
    ScopedEnv off("TRELVO_STANDIN_URL_GUARD", "off");
    for (auto& c : cases)
        EXPECT_EQ(standin::url::CheckURL(c.url), c.guardOff) << c.url;
    // Still four: checks made with the guard off add no refusals.
    EXPECT_EQ(standin::url::RefusedByGuard(), 4u);
}

TEST_F(URLLoading, RefusedHostsFailWithoutAnyConnection)
{
    // Loaded for real: the answers come before any look-up or connection, also with the guard off.
    ScopedEnv off("TRELVO_STANDIN_URL_GUARD", "off");
    // Plain http to a non-loopback host is refused even with the guard off.
    EXPECT_EQ(LoadSync(RequestFor("http://192.0.2.1/default.mrpc")).error, standin::url::kSecureConnectionRequired);
    unsetenv("TRELVO_STANDIN_URL_GUARD");
    EXPECT_EQ(LoadSync(RequestFor("https://registration.karvesta.invalid/1")).error, standin::url::kCannotFindHost);
    EXPECT_EQ(LoadSync(RequestFor("https://198.51.100.4/1")).error, standin::url::kCannotConnectToHost);
    // The records read below were made at load time, so changing the variable now does not alter
    // them.
    setenv("TRELVO_STANDIN_URL_GUARD", "off", 1);
    auto transfers = standin::url::Transfers();
    // Refused loads are recorded as transfers too: all three appear although none connected.
    ASSERT_EQ(transfers.size(), 3u);
    EXPECT_EQ(transfers[0].url, "http://192.0.2.1/default.mrpc");
    EXPECT_EQ(transfers[0].method, "GET");
    EXPECT_EQ(transfers[0].error, standin::url::kSecureConnectionRequired);
    // Only the two https loads made with the guard on count as guard refusals.
    EXPECT_EQ(standin::url::RefusedByGuard(), 2u);
}

TEST_F(URLLoading, PostCarriesExactlyTheRequestsFieldsAndBody)
{
    RegistrationServerProcess server(folder());
    // A body with line feeds and bytes outside ASCII arrives byte for byte.
    const std::string body = "<?xml version=\"1.0\"?><methodCall><methodName>sendRegistration</methodName><params>"
                             "<param><value><base64>S1JWMQ==\n</base64></value></param>"
                             "<param><value><base64>w6k=</base64></value></param></params></methodCall>";
    auto request = RequestFor(server.BaseURL() + "/1");
    request.setHTTPMethod(CFSTR("POST"));
    request.setValue(CFSTR("text/xml"), CFSTR("Content-Type"));
    // A value containing a line break; the exact header list checked below shows this header is
    // not sent at all.
    request.setValue(CFSTR("evil\r\nX-Injected: 1"), CFSTR("X-Note"));
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(body.data()), CFIndex(body.size()));
    request.setHTTPBody(data);
    // The request is loaded after this release, so setHTTPBody must keep its own reference to the
    // data.
    CFRelease(data);

    auto result = LoadSync(request);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.status, 200);
    EXPECT_NE(result.body.find("<boolean>1</boolean>"), std::string::npos);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& got = requests[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, "/1");
    EXPECT_EQ(got.body, body);
    EXPECT_EQ(got.Header("Content-Type"), "text/xml");
    EXPECT_EQ(got.Header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(got.Header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    std::vector<std::string> names;
    for (auto& field : got.headers)
        names.push_back(field.first);
    // The exact names and order: no header beyond these three is sent.
    EXPECT_EQ(names, (std::vector<std::string> { "Host", "Content-Type", "Content-Length" }));
    // The server decodes both base64 parameters. The line feed inside the first does not break
    // decoding, and the second yields bytes outside ASCII.
    EXPECT_EQ(got.parameters, (std::vector<std::string> { "KRV1", "\xc3\xa9" }));
}

TEST_F(URLLoading, EnvironmentProxiesAreNeverUsed)
{
    RegistrationServerProcess server(folder());
    fs::create_directories(env.root() / "proxy");
    RegistrationServerProcess proxy(env.root() / "proxy");
    WriteFile("krv1.mrpc", "http://127.0.0.1/endpoint\n");
    // Both proxy variables point at a second server; if that server sees no request, both
    // variables were ignored.
    ScopedEnv http("http_proxy", proxy.BaseURL());
    ScopedEnv all("ALL_PROXY", proxy.BaseURL());
    auto result = LoadSync(RequestFor(server.BaseURL() + "/krv1.mrpc"));
    EXPECT_EQ(result.body, "http://127.0.0.1/endpoint\n");
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(proxy.Requests().empty());
}

TEST_F(URLLoading, AsynchronousMessagesArriveOnTheMainLoopInOrder)
{
    RegistrationServerProcess server(folder());
    WriteFile("krv1.mrpc", "http://127.0.0.1:1/x\n");
    RecordingDelegate delegate;
    auto connection = NSURLConnection::connectionWithRequest(RequestFor(server.BaseURL() + "/krv1.mrpc"), &delegate);
    ASSERT_TRUE(connection);
    // Nothing arrives while the main loop does not run.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(delegate.messages.empty());
    ASSERT_TRUE(PumpUntil([&] { return delegate.done; }));
    EXPECT_EQ(delegate.messages, (std::vector<std::string> { "response", "data", "finish" }));
    EXPECT_EQ(delegate.status, 200);
    EXPECT_EQ(delegate.data, "http://127.0.0.1:1/x\n");
    EXPECT_FALSE(delegate.offMainThread);

    // A cancelled connection says nothing more.
    server.SetScript("path /slow delay 1\n");
    RecordingDelegate quiet;
    auto cancelled = NSURLConnection::connectionWithRequest(RequestFor(server.BaseURL() + "/slow"), &quiet);
    cancelled->cancel();
    // Waits past the server's one-second delay, so any late message would have arrived by now.
    PumpUntil([] { return false; }, 1.5);
    EXPECT_TRUE(quiet.messages.empty());
    // A request without a URL yields no connection.
    EXPECT_FALSE(NSURLConnection::connectionWithRequest(NSMutableURLRequest(nullptr), &quiet));
}

TEST_F(URLLoading, FailuresCarryThePlatformCodes)
{
    RegistrationServerProcess server(folder());
    std::string script = "path /gone status 404\npath /broken status 500\npath /close close\npath /big large 2000000\n"
                         "path /cap large 1048576\npath /empty empty\npath /off redirect http://192.0.2.1/x\n"
                         "path /away redirect https://registration.example.invalid/x\n";
    // Builds the chain /r1 → /r2 … /r6 → /r7: six redirects. The /f chain below has five and ends
    // at a real file.
    for (int i = 1; i <= 6; ++i)
        script += "path /r" + std::to_string(i) + " redirect /r" + std::to_string(i + 1) + "\n";
    script += "path /f1 redirect /f2\npath /f2 redirect /f3\npath /f3 redirect /f4\npath /f4 redirect /f5\n"
              "path /f5 redirect /krv1.mrpc\n";
    server.SetScript(script);
    WriteFile("krv1.mrpc", "found");
    const std::string base = server.BaseURL();

    struct Case {
        std::string url;
        int error;
        int status;
        std::size_t bytes;
    };
    const Case cases[] = {
        { base + "/gone", 0, 404, 20 },
        { base + "/broken", 0, 500, 20 },
        { base + "/empty", 0, 200, 0 },
        { base + "/close", standin::url::kNetworkConnectionLost, 0, 0 },
        { base + "/cap", 0, 200, standin::url::kMaxResponseBytes },
        { base + "/big", standin::url::kDataLengthExceedsMaximum, 0, 0 },
        { base + "/f1", 0, 200, 5 },
        { base + "/r1", standin::url::kTooManyRedirects, 0, 0 },
        { base + "/off", standin::url::kSecureConnectionRequired, 0, 0 },
        { base + "/away", standin::url::kCannotFindHost, 0, 0 },
        { "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/1", standin::url::kCannotConnectToHost, 0, 0 },
    };
    for (auto& c : cases) {
        auto result = LoadSync(RequestFor(c.url));
        EXPECT_EQ(result.error, c.error) << c.url;
        EXPECT_EQ(result.status, c.status) << c.url;
        EXPECT_EQ(result.body.size(), c.bytes) << c.url;
        // Data is returned exactly when there is no error, including the empty 200.
        EXPECT_EQ(result.hasData, c.error == 0) << c.url;
    }
    // Each hop is a request of its own; a refused hop never reaches any server.
    int redirectHops = 0;
    for (auto& request : server.Requests())
        redirectHops += request.path.rfind("/r", 0) == 0;
    EXPECT_EQ(redirectHops, 6);
}

TEST_F(URLLoading, TimeOutFollowsTheMainLoopClockAndATrickleCannotExtendIt)
{
    RegistrationServerProcess server(folder());
    server.SetScript("path /silent silent\npath /trickle trickle\n");
    // Time-outs then follow Clock::Advance rather than real time.
    standin::Clock::UseVirtual(true);
    for (const char* path : { "/silent", "/trickle" }) {
        RecordingDelegate delegate;
        auto connection = NSURLConnection::connectionWithRequest(RequestFor(server.BaseURL() + path), &delegate);
        PumpUntil([] { return false; }, 0.5);
        EXPECT_FALSE(delegate.done) << path;
        // 59.5 seconds passes with no time-out, and 0.6 more (60.1 in all) triggers it.
        standin::Clock::Advance(59.5);
        PumpUntil([] { return false; }, 0.3);
        EXPECT_FALSE(delegate.done) << path;
        // The trickle keeps sending bytes, yet it fails at the same 60.1 seconds as the silent
        // path, so received data does not extend the time-out.
        standin::Clock::Advance(0.6);
        ASSERT_TRUE(PumpUntil([&] { return delegate.done; })) << path;
        EXPECT_EQ(delegate.error, standin::url::kTimedOut) << path;
        EXPECT_EQ(delegate.messages.back(), "fail");
    }
    // The trickle had sent its head and bytes before the time ran out.
    standin::Clock::UseVirtual(false);

    auto request = RequestFor(server.BaseURL() + "/silent");
    // With the real clock back, a short per-request interval applies and the load must end well
    // within five seconds.
    request.setTimeoutInterval(0.5);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadSync(request).error, standin::url::kTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(URLLoading, CertificatesAreVerifiedAndATestCanTrustItsOwn)
{
    // Two separate certificates: only "trusted" is later installed through the CA variable.
    auto trusted = registration_server::testing::MakeTestCertificate(env.root(), "trusted");
    auto other = registration_server::testing::MakeTestCertificate(env.root(), "other");
    fs::create_directories(env.root() / "tls");
    RegistrationServerProcess good(folder(), trusted);
    RegistrationServerProcess bad(env.root() / "tls", other);
    WriteFile("krv1.mrpc", "secure");

    // Without the extra certificate nobody is trusted.
    EXPECT_EQ(LoadSync(RequestFor(good.BaseURL() + "/krv1.mrpc")).error, standin::url::kServerCertificateUntrusted);
    ScopedEnv ca("TRELVO_STANDIN_CA_FILE", trusted.certificate.string());
    auto result = LoadSync(RequestFor(good.BaseURL() + "/krv1.mrpc"));
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.body, "secure");
    // The same server, reached by its numeric loopback address, also verifies.
    EXPECT_EQ(LoadSync(RequestFor("https://127.0.0.1:" + std::to_string(good.port()) + "/krv1.mrpc")).body, "secure");
    EXPECT_EQ(good.Requests().size(), 2u);

    EXPECT_EQ(LoadSync(RequestFor(bad.BaseURL() + "/krv1.mrpc")).error, standin::url::kServerCertificateUntrusted);
    // Plain http to a TLS server is no secure connection either: the connection just fails.
    EXPECT_NE(LoadSync(RequestFor("http://127.0.0.1:" + std::to_string(bad.port()) + "/x")).error, 0);
    EXPECT_TRUE(bad.Requests().empty());
    // TLS spoken to a plain server fails as no secure connection.
    fs::create_directories(env.root() / "plain");
    // Given no certificate, this server speaks plain HTTP.
    RegistrationServerProcess plain(env.root() / "plain", std::nullopt, 1);
    EXPECT_EQ(LoadSync(RequestFor("https://localhost:" + std::to_string(plain.port()) + "/x")).error,
        standin::url::kSecureConnectionFailed);
}
