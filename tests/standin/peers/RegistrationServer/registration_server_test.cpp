/*
 * Tests the registration server program, which RegistrationServerProcess starts as a child over a
 * folder in a temporary environment. Requests go in two ways. Load uses the standin URL transfer
 * and reports an error code, a status and a body. Raw writes bytes straight to a loopback socket,
 * which reaches parsing limits a well-formed client never hits. SetScript sets the server's
 * answers to POSTs and to chosen paths, one rule per line. Each test then checks the requests the
 * server recorded, read through the helper or over the server's socket. TLS serving, the log file
 * and the ways the process ends are covered too.
 */
#include <registration_server/registration_server_process.h>
#include <standin/ae.h>
#include <standin/process/registry.h>
#include <standin/url.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using registration_server::testing::RegistrationServerProcess;

namespace {

// error is the transfer's error code (0 on success), status is the HTTP status, and body holds the
// bytes delivered.
struct Loaded {
    int error = 0;
    long status = 0;
    std::string body;
};

// Only a POST sends Content-Type text/xml, the header the server is expected to record. The body
// is built by appending each chunk the transfer hands to the callback.
Loaded Load(const std::string& url, const std::string& method = "GET", const std::string& body = {})
{
    standin::url::Request request;
    request.url = url;
    request.method = method;
    request.body = body;
    if (method == "POST")
        request.headers = { { "Content-Type", "text/xml" } };
    standin::url::Transfer transfer(request);
    Loaded loaded;
    auto outcome = transfer.Run(nullptr, [&](std::string_view bytes) { loaded.body.append(bytes); });
    loaded.error = outcome.error;
    loaded.status = outcome.response.status;
    return loaded;
}

// Sends raw bytes and answers the server's whole reply (empty when it closed without one).
std::string Raw(int port, const std::string& bytes)
{
    // The 10-second receive time-out keeps the read loop from hanging on a server that holds the
    // connection open. The loop ends on close (0), on error, or on time-out (-1).
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    timeval limit { 10, 0 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string reply;
    // If connect fails, nothing is sent and the reply stays empty.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // MSG_NOSIGNAL makes send return an error, instead of raising SIGPIPE, when the server has
        // already closed the connection.
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, std::size_t(n));
    }
    close(fd);
    return reply;
}

// SetUp creates the folder before each test because the server serves from it; env removes it all
// afterwards.
class RegistrationServer : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder()); }
    fs::path folder() const { return env.root() / "service"; }
    trelvo::test::TempEnvironment env;
};

}

TEST_F(RegistrationServer, ServesOnlyTheEndpointFilesOfItsFolder)
{
    // Only the two files directly in the folder may be served. The file in sub and the secret one
    // level up must stay unreachable.
    std::ofstream(folder() / "krv1.mrpc") << "http://127.0.0.1:1/endpoint\n";
    std::ofstream(folder() / "default.mrpc") << "\n";
    fs::create_directories(folder() / "sub");
    std::ofstream(folder() / "sub/inner.mrpc") << "inner";
    std::ofstream(env.root() / "secret") << "secret";
    RegistrationServerProcess server(folder());
    const std::string base = server.BaseURL();
    EXPECT_EQ(base, "http://127.0.0.1:" + std::to_string(server.port()));

    struct Case {
        std::string path;
        long status;
        std::string body;
    };
    // A query string does not change which file is served. "%2e%2e" is the percent-escaped form of
    // "..", so the server must not reach the parent folder after decoding either. "/" has no file
    // and gets the 404 page.
    const Case cases[] = {
        { "/krv1.mrpc", 200, "http://127.0.0.1:1/endpoint\n" },
        { "/krv1.mrpc?x=1", 200, "http://127.0.0.1:1/endpoint\n" },
        { "/default.mrpc", 200, "\n" },
        { "/none.mrpc", 404, "<html>not found</html>\n" },
        { "/sub/inner.mrpc", 404, "<html>not found</html>\n" },
        { "/../secret", 404, "<html>not found</html>\n" },
        { "/%2e%2e/secret", 404, "<html>not found</html>\n" },
        { "/", 404, "<html>not found</html>\n" },
    };
    for (auto& c : cases) {
        auto loaded = Load(base + c.path);
        EXPECT_EQ(loaded.error, 0) << c.path;
        EXPECT_EQ(loaded.status, c.status) << c.path;
        EXPECT_EQ(loaded.body, c.body) << c.path;
    }
    // The server records every request, the 404s included: eight cases, eight records.
    EXPECT_EQ(server.Requests().size(), std::size(cases));
    EXPECT_EQ(server.Stop(), 0);
}

TEST_F(RegistrationServer, AnswersPostsAsScriptedAndRecordsTheDecodedParameters)
{
    RegistrationServerProcess server(folder());
    const std::string url = server.BaseURL() + "/service/1";
    // An XML-RPC methodCall with two base64 parameters. The line breaks inside them must not
    // change the decoded values checked further down.
    const std::string call = "<?xml version=\"1.0\"?><methodCall><methodName>sendRegistration</methodName><params>"
                             "<param><value><base64>S1JW\nMQ==\n</base64></value></param>"
                             "<param><value><base64>TkFNRQlLYXJ2ZXN0YQkK\n</base64></value></param>"
                             "</params></methodCall>";
    struct Case {
        std::string script;
        std::string expected; // a piece of the answer's body, or the exact body
        bool exact;
    };
    // An empty script gives the default true answer. A fault string is XML-escaped ("<name>"
    // becomes "&lt;name&gt;"). A fault code too big for 32 bits is written out as given. The
    // deliberately broken replies (unterminated, neither and not-utf8) are compared byte for byte.
    const Case cases[] = {
        { "", "<boolean>1</boolean>", false },
        { "post false", "<boolean>0</boolean>", false },
        { "post fault 4 Bad <name>", "<int>4</int></value></member><member><name>faultString</name><value><string>Bad &lt;name&gt;</string>", false },
        { "post fault 99999999999 Big", "<int>99999999999</int>", false },
        { "post fault-noint Only text", "<fault><value><struct><member><name>faultString</name><value><string>Only text</string>", false },
        { "post unterminated", "<?xml version=\"1.0\"?>\n<methodResponse><params><param><value><boolean>1", true },
        { "post neither", "<html><body>Service moved</body></html>\n", true },
        { "post not-utf8", std::string("\xff\xfe<boolean>1</boolean>\xc3\x28", 24), true },
        { "post delay 0.2", "<boolean>1</boolean>", false },
    };
    for (auto& c : cases) {
        // Each script replaces the one before it, and its line ends in a newline.
        server.SetScript(c.script + "\n");
        auto loaded = Load(url, "POST", call);
        EXPECT_EQ(loaded.error, 0) << c.script;
        EXPECT_EQ(loaded.status, 200) << c.script;
        if (c.exact)
            EXPECT_EQ(loaded.body, c.expected) << c.script;
        else
            EXPECT_NE(loaded.body.find(c.expected), std::string::npos) << c.script << ": " << loaded.body;
    }
    // "reset" drops the connection. That request is still recorded, so the count below is the
    // cases plus one.
    server.SetScript("post reset\n");
    EXPECT_EQ(Load(url, "POST", call).error, standin::url::kNetworkConnectionLost);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), std::size(cases) + 1);
    for (auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/service/1");
        EXPECT_EQ(request.body, call);
        EXPECT_EQ(request.Header("content-type"), "text/xml");
        // Every request carries both parameters decoded from the base64, whatever the scripted
        // answer was.
        EXPECT_EQ(request.parameters, (std::vector<std::string> { "KRV1", "NAME\tKarvesta\t\n" }));
    }
    // The server must report the same records over its socket as through Requests.
    auto overSocket = server.RequestsOverSocket();
    ASSERT_TRUE(overSocket);
    ASSERT_EQ(overSocket->size(), requests.size());
    EXPECT_EQ(overSocket->back().parameters, requests.back().parameters);
    // The log lies in the user-only runtime folder.
    auto log = standin::RuntimeDirPath() / ("RegistrationServer-" + std::to_string(server.pid()) + ".log");
    // The log must be readable and writable by its owner only (0600).
    EXPECT_EQ((fs::status(log).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RegistrationServer, ScriptedPathAnswers)
{
    RegistrationServerProcess server(folder(), std::nullopt, 2);
    // The line "this line means nothing" and the rule with the non-numeric status "x" are both
    // ignored, so /bad falls through to the file lookup and gets 404. The files are written after
    // the script is set; only their existence when a request arrives matters.
    server.SetScript("path /gone status 404\npath /oops status 500\npath /moved redirect /krv1.mrpc\n"
                     "path /empty empty\npath /big large 3000000\npath /shut close\npath /later delay 0.2\n"
                     "path /silent silent\npath /trickle trickle\nthis line means nothing\npath /bad status x\n");
    std::ofstream(folder() / "krv1.mrpc") << "file";
    std::ofstream(folder() / "later") << "late file";
    const std::string base = server.BaseURL();
    EXPECT_EQ(Load(base + "/gone").status, 404);
    EXPECT_EQ(Load(base + "/oops").status, 500);
    // The transfer follows the redirect and ends on krv1.mrpc with status 200.
    auto moved = Load(base + "/moved");
    EXPECT_EQ(moved.status, 200);
    EXPECT_EQ(moved.body, "file");
    EXPECT_EQ(Load(base + "/empty").body, "");
    // An answer of 3,000,000 bytes is more than the transfer accepts, so Load reports
    // kDataLengthExceedsMaximum instead of a body.
    EXPECT_EQ(Load(base + "/big").error, standin::url::kDataLengthExceedsMaximum);
    EXPECT_EQ(Load(base + "/shut").error, standin::url::kNetworkConnectionLost);
    EXPECT_EQ(Load(base + "/later").body, "late file");
    EXPECT_EQ(Load(base + "/bad").status, 404);
    // The connection time-out (2 s here) bounds the silent and the trickling answers.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Load(base + "/silent").error, standin::url::kNetworkConnectionLost);
    auto trickle = Load(base + "/trickle");
    EXPECT_EQ(trickle.status, 200);
    EXPECT_GT(trickle.body.size(), 5u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(RegistrationServer, OversizedAndMalformedRequestsAreRefusedUnrecorded)
{
    RegistrationServerProcess server(folder());
    // substr(0, 12) keeps only the status line's start, such as "HTTP/1.1 413". A 70 KiB header
    // and a declared 2,000,000-byte body are too large (413). A negative length, a chunked body
    // and a nonsense request line are malformed (400).
    EXPECT_EQ(Raw(server.port(), "GET /x HTTP/1.1\r\nX-Long: " + std::string(70 * 1024, 'a') + "\r\n\r\n").substr(0, 12),
        "HTTP/1.1 413");
    EXPECT_EQ(Raw(server.port(), "POST /1 HTTP/1.1\r\nContent-Length: 2000000\r\n\r\nabc").substr(0, 12), "HTTP/1.1 413");
    EXPECT_EQ(Raw(server.port(), "POST /1 HTTP/1.1\r\nContent-Length: -5\r\n\r\n").substr(0, 12), "HTTP/1.1 400");
    EXPECT_EQ(Raw(server.port(), "POST /1 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n").substr(0, 12),
        "HTTP/1.1 400");
    EXPECT_EQ(Raw(server.port(), "nonsense\r\n\r\n").substr(0, 12), "HTTP/1.1 400");
    // None of the refused requests is recorded.
    EXPECT_TRUE(server.Requests().empty());
    // Still serving.
    EXPECT_EQ(Load(server.BaseURL() + "/none").status, 404);
}

TEST_F(RegistrationServer, ServesTlsWithATestMadeCertificate)
{
    auto certificate = registration_server::testing::MakeTestCertificate(env.root(), "server");
    // The generated private key must be readable and writable by its owner only.
    EXPECT_EQ((fs::status(certificate.key).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
    RegistrationServerProcess server(folder(), certificate);
    // With a certificate the base URL switches to https on localhost.
    EXPECT_EQ(server.BaseURL(), "https://localhost:" + std::to_string(server.port()));
    // Points the transfer at the test certificate so it can verify the server. The variable is
    // unset right after, so later loads in this process are not affected.
    setenv("TRELVO_STANDIN_CA_FILE", certificate.certificate.c_str(), 1);
    auto loaded = Load(server.BaseURL() + "/1", "POST", "<base64>S1JWMQ==</base64>");
    unsetenv("TRELVO_STANDIN_CA_FILE");
    EXPECT_EQ(loaded.error, 0);
    EXPECT_NE(loaded.body.find("<boolean>1</boolean>"), std::string::npos);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // A bare base64 element still yields a parameter; there is only one here.
    EXPECT_EQ(requests[0].parameters, std::vector<std::string> { "KRV1" });
    // A client speaking plain HTTP to it gets no answer and leaves no record.
    EXPECT_EQ(Raw(server.port(), "GET /x HTTP/1.1\r\n\r\n").find("HTTP/1.1 200"), std::string::npos);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(RegistrationServer, EndsOnTheQuitEventAfterItsLifetimeAndOnBadArguments)
{
    RegistrationServerProcess server(folder());
    // Addresses the quit event to the server by putting its pid in the serial number. kAENoReply
    // sends it without waiting for an answer.
    ProcessSerialNumber psn { 0, UInt32(server.pid()) };
    AEAddressDesc address;
    ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address), noErr);
    AppleEvent event;
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &address, kAutoGenerateReturnID,
                  kAnyTransactionID, &event), noErr);
    AEDisposeDesc(&address);
    AppleEvent reply {};
    EXPECT_EQ(AESendMessage(&event, &reply, kAENoReply, kAEDefaultTimeout), noErr);
    AEDisposeDesc(&event);
    EXPECT_EQ(server.Stop(false), 0);

    // --lifetime 1 makes the server end by itself, with status 0, well within 10 s. Certificate
    // files that do not exist give exit status 1. A missing --folder gives usage status 2.
    trelvo_helper::testing::ChildProcess child({ REGISTRATION_SERVER_PATH_FOR_TESTS, "--folder", folder().string(),
        "--lifetime", "1" });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child.Wait(false), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    trelvo_helper::testing::ChildProcess refused({ REGISTRATION_SERVER_PATH_FOR_TESTS, "--folder", folder().string(),
        "--certificate", (env.root() / "missing.pem").string(), "--key", (env.root() / "missing.key").string() });
    EXPECT_EQ(refused.Wait(false), 1);
    trelvo_helper::testing::ChildProcess usage({ REGISTRATION_SERVER_PATH_FOR_TESTS, "--lifetime", "1" });
    EXPECT_EQ(usage.Wait(false), 2);
}
