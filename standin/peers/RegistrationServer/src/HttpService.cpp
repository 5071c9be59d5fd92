#include "HttpService.h"

#include "AnswerScript.h"
#include "PeerUser.h"

#include <standin/loop.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace registration_server {

// Held through shared_ptr by the service, the accept callback and each connection thread, so the
// TLS context is freed only when the last of them lets go.
struct HttpService::Shared {
    ServiceSettings settings;
    std::shared_ptr<RequestLog> log;
    SSL_CTX* tls = nullptr;
    // Raised in the accept callback before a thread starts, and lowered when that thread ends,
    // whatever Serve did.
    std::atomic<int> connections { 0 };

    ~Shared()
    {
        if (tls)
            SSL_CTX_free(tls);
    }
};

namespace {

using Clock = std::chrono::steady_clock;

// One accepted connection, plain or TLS; every call waits at most the socket's time-outs.
class Stream {
public:
    Stream(int fd, SSL_CTX* tls) : m_fd(fd)
    {
        if (tls) {
            m_ssl = SSL_new(tls);
            if (m_ssl)
                SSL_set_fd(m_ssl, fd);
        }
    }
    ~Stream()
    {
        if (m_ssl) {
            // close_notify is sent only after a completed handshake. Reset clears the flag, so a
            // reset connection gets no orderly TLS ending.
            if (m_handshaken)
                SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        // The Stream owns the descriptor, so the socket closes when the Stream leaves scope at the
        // end of the connection thread.
        close(m_fd);
    }
    bool Handshake()
    {
        if (!m_ssl)
            return true;
        m_handshaken = SSL_accept(m_ssl) == 1;
        return m_handshaken;
    }
    long Read(char* buffer, std::size_t size)
    {
        if (m_ssl) {
            // SSL_read takes an int length, hence the cap. Zero and errors both become -1, so
            // callers cannot tell an orderly close from a failure or a time-out.
            int n = SSL_read(m_ssl, buffer, int(std::min<std::size_t>(size, 1 << 30)));
            return n > 0 ? n : -1;
        }
        ssize_t n = recv(m_fd, buffer, size, 0);
        return n > 0 ? long(n) : -1;
    }
    bool Write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            // Loops until every byte is out, since both calls may write only part. MSG_NOSIGNAL
            // turns a write to a closed peer into an error instead of SIGPIPE.
            long n = m_ssl ? SSL_write(m_ssl, bytes.data(), int(std::min<std::size_t>(bytes.size(), 1 << 20)))
                           : long(send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
            if (n <= 0)
                return false;
            bytes.remove_prefix(std::size_t(n));
        }
        return true;
    }
    // Waits until the peer sends or closes, at most `seconds`.
    void WaitForPeer(double seconds)
    {
        pollfd entry { m_fd, POLLIN, 0 };
        // The poll result is ignored: data, hang-up and time-out all just return.
        poll(&entry, 1, int(seconds * 1000));
    }
    // Ends the connection with a reset instead of an orderly close.
    void Reset()
    {
        // An enabled linger of zero seconds makes the later close() drop unsent data and send a
        // reset.
        linger option { 1, 0 };
        setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &option, sizeof option);
        m_handshaken = false;
    }

private:
    int m_fd;
    SSL* m_ssl = nullptr;
    bool m_handshaken = false;
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    // Trailing carriage returns are dropped as well as blanks; an all-blank value gives an empty
    // string.
    auto start = text.find_first_not_of(" \t");
    auto end = text.find_last_not_of(" \t\r");
    return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

enum class ReadResult { Ok, Closed, TooLarge, Malformed };

ReadResult ReadRequest(Stream& stream, HttpRequest& request)
{
    std::string data;
    char buffer[16384];
    std::size_t headEnd;
    // Reads until the blank line that ends the head. The size check runs before each read, so data
    // may pass kMaxHeadSize by up to one buffer before the loop gives up. The test after the loop
    // refuses a head whose end turned up only in that overshoot.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxHeadSize)
            return ReadResult::TooLarge;
        long n = stream.Read(buffer, sizeof buffer);
        if (n <= 0)
            return ReadResult::Closed;
        data.append(buffer, std::size_t(n));
    }
    if (headEnd > kMaxHeadSize)
        return ReadResult::TooLarge;
    std::string head = data.substr(0, headEnd);
    std::string rest = data.substr(headEnd + 4);
    auto lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // The method runs to the first space, and the path lies between the first and the last space,
    // so "GET /a b HTTP/1.1" gives the path "/a b". A line with one space or none is malformed.
    auto space1 = requestLine.find(' ');
    auto space2 = requestLine.rfind(' ');
    if (space1 == std::string::npos || space2 == space1)
        return ReadResult::Malformed;
    request.method = requestLine.substr(0, space1);
    request.path = requestLine.substr(space1 + 1, space2 - space1 - 1);
    std::size_t length = 0;
    bool chunked = false;
    std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        auto end = head.find("\r\n", at);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(at, end - at);
        at = end + 2;
        auto colon = line.find(':');
        // Header lines without a colon are skipped rather than refused.
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon), value = Trim(line.substr(colon + 1));
        request.headers.emplace_back(name, value);
        if (Lower(name) == "content-length") {
            // The value must be all digits. A later Content-Length line overwrites an earlier one.
            auto [end2, error] = std::from_chars(value.data(), value.data() + value.size(), length);
            if (error != std::errc() || end2 != value.data() + value.size())
                return ReadResult::Malformed;
        } else if (Lower(name) == "transfer-encoding") {
            chunked = true;
        }
    }
    // Any Transfer-Encoding field is refused, whatever its value, since bodies are read only by
    // Content-Length.
    if (chunked)
        return ReadResult::Malformed;
    if (length > kMaxBodySize)
        return ReadResult::TooLarge;
    // Bytes already read past the head count toward the body, and any beyond the declared length
    // are dropped.
    request.body = rest.substr(0, std::min(rest.size(), length));
    while (request.body.size() < length) {
        // Asks for no more than is still missing, so nothing after the body is consumed.
        long n = stream.Read(buffer, std::min(sizeof buffer, length - request.body.size()));
        if (n <= 0)
            return ReadResult::Closed;
        request.body.append(buffer, std::size_t(n));
    }
    return ReadResult::Ok;
}

std::string StatusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 413: return "Content Too Large";
    case 500: return "Internal Server Error";
    }
    // Any code not listed, for example 418 from a script, still gets this generic reason phrase.
    return "Status";
}

std::string Head(int status, const std::string& type, std::optional<std::size_t> length, const std::string& extra = {})
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
    head += "Content-Type: " + type + "\r\n";
    // Without a length the body ends only when the connection closes, which the Trickle answer
    // relies on.
    if (length)
        head += "Content-Length: " + std::to_string(*length) + "\r\n";
    // Each extra header line must end with CRLF. Every answer says Connection: close, as only one
    // request is read per connection.
    head += extra;
    head += "Connection: close\r\n\r\n";
    return head;
}

bool Answer(Stream& stream, int status, const std::string& type, const std::string& body)
{
    return stream.Write(Head(status, type, body.size()) + body);
}

std::string XmlEscape(const std::string& text)
{
    std::string out;
    // Only these three characters are escaped, because the text goes into element content; quotes
    // pass unchanged.
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string XmlRpcAnswer(const PostAnswer& answer)
{
    const std::string start = "<?xml version=\"1.0\"?>\n<methodResponse>";
    auto boolean = [&](const char* value) {
        return start + "<params><param><value><boolean>" + value + "</boolean></value></param></params></methodResponse>\n";
    };
    auto faultString = "<member><name>faultString</name><value><string>" + XmlEscape(answer.text)
        + "</string></value></member>";
    // True, Delay and any kind without a case here answer true. Reset never reaches this function,
    // because Serve handles it first.
    switch (answer.kind) {
    case PostAnswer::Kind::False: return boolean("0");
    case PostAnswer::Kind::Fault:
        return start + "<fault><value><struct><member><name>faultCode</name><value><int>" + XmlEscape(answer.faultCode)
            + "</int></value></member>" + faultString + "</struct></value></fault></methodResponse>\n";
    case PostAnswer::Kind::FaultWithoutInt:
        return start + "<fault><value><struct>" + faultString + "</struct></value></fault></methodResponse>\n";
    // Leaves the document unfinished, with no closing tags after the 1.
    case PostAnswer::Kind::Unterminated: return start + "<params><param><value><boolean>1";
    case PostAnswer::Kind::Neither: return "<html><body>Service moved</body></html>\n";
    case PostAnswer::Kind::NotUtf8: return std::string("\xff\xfe<boolean>1</boolean>\xc3\x28", 24);
    default: return boolean("1");
    }
}

// A single safe file name in the endpoint folder; anything with a folder part is not served.
std::optional<std::string> EndpointFile(const std::filesystem::path& folder, std::string path)
{
    // Query and fragment are cut first, so "/1?x=2" looks for the file "1".
    auto query = path.find_first_of("?#");
    if (query != std::string::npos)
        path.resize(query);
    // Only one name directly under the folder is served; "/", "/a/b", "/." and "/.." are refused.
    if (path.size() < 2 || path[0] != '/' || path.find('/', 1) != std::string::npos || path == "/." || path == "/..")
        return std::nullopt;
    std::filesystem::path file = folder / path.substr(1);
    std::error_code error;
    // Directories, missing entries and files larger than kMaxBodySize all give nullopt, and so a
    // 404.
    if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) > kMaxBodySize)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

void Sleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void Serve(Stream& stream, const HttpService::Shared& shared)
{
    if (!stream.Handshake())
        return;
    HttpRequest request;
    switch (ReadRequest(stream, request)) {
    case ReadResult::Closed: return;
    case ReadResult::TooLarge: Answer(stream, 413, "text/plain", "too large\n"); return;
    case ReadResult::Malformed: Answer(stream, 400, "text/plain", "bad request\n"); return;
    case ReadResult::Ok: break;
    }
    // Every request that parsed is logged before any answer, including requests the script then
    // answers with silence or a reset.
    shared.log->Record(request);
    // Read afresh per request, so a test can change answers between requests without restarting
    // the server.
    const AnswerScript script = ReadAnswerScript(shared.settings.script);
    std::string path = request.path.substr(0, request.path.find_first_of("?#"));
    const double timeout = shared.settings.connectionTimeout;

    if (auto found = script.paths.find(path); found != script.paths.end()) {
        const PathAnswer& answer = found->second;
        switch (answer.kind) {
        // The script's code is sent with the same small HTML body, whatever the code.
        case PathAnswer::Kind::Status: Answer(stream, answer.status, "text/html", "<html>status</html>\n"); return;
        case PathAnswer::Kind::Redirect:
            // Always a 302 with an empty body; the script's location is used unchanged.
            stream.Write(Head(302, "text/html", 0, "Location: " + answer.location + "\r\n"));
            return;
        case PathAnswer::Kind::Empty: Answer(stream, 200, "text/plain", ""); return;
        // Sends no answer at all. It waits for the peer or the time-out, and then the socket
        // closes.
        case PathAnswer::Kind::Silent: stream.WaitForPeer(timeout); return;
        case PathAnswer::Kind::Close: return;
        case PathAnswer::Kind::Trickle: {
            if (!stream.Write(Head(200, "text/plain", std::nullopt)))
                return;
            // Sends one 'x' about every 50 ms until the time-out passes or a write fails; a 30 s
            // time-out gives about 600 bytes.
            const auto end = Clock::now() + std::chrono::duration<double>(timeout);
            while (Clock::now() < end && stream.Write("x"))
                Sleep(0.05);
            return;
        }
        case PathAnswer::Kind::Large: {
            if (!stream.Write(Head(200, "text/plain", answer.bytes)))
                return;
            std::string chunk(64 * 1024, 'x');
            // Writes 64 KiB chunks and trims the last one, so 100000 bytes go out as 65536 and
            // then 34464.
            for (std::size_t sent = 0; sent < answer.bytes; sent += chunk.size())
                if (!stream.Write(std::string_view(chunk).substr(0, std::min(chunk.size(), answer.bytes - sent))))
                    return;
            return;
        }
        // The only path answer that falls through. After the delay the request is handled as if no
        // path line matched, so a POST may sleep again for the post delay.
        case PathAnswer::Kind::Delay: Sleep(std::min(answer.seconds, timeout)); break;
        }
    }
    // Post answers apply to every POST whose path has no path line or only a delay line, whatever
    // the path is.
    if (request.method == "POST") {
        const PostAnswer& answer = script.post;
        if (answer.kind == PostAnswer::Kind::Reset) {
            stream.Reset();
            return;
        }
        if (answer.kind == PostAnswer::Kind::Delay)
            Sleep(std::min(answer.seconds, timeout));
        // The HTTP status stays 200 for every post kind that gets here, including the malformed
        // bodies.
        Answer(stream, 200, "text/xml", XmlRpcAnswer(answer));
        return;
    }
    // Any other method, GET included, is served from the endpoint folder.
    if (auto bytes = EndpointFile(shared.settings.folder, path))
        Answer(stream, 200, "text/plain", *bytes);
    else
        Answer(stream, 404, "text/html", "<html>not found</html>\n");
}

SSL_CTX* MakeTlsContext(const ServiceSettings& settings)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context)
        throw std::runtime_error("no TLS context");
    // TLS 1.2 is the lowest version accepted.
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // The chain file and the PEM key must both load and match each other. On failure the context
    // is freed before the throw, so no half-set context is kept.
    if (SSL_CTX_use_certificate_chain_file(context, settings.certificate.c_str()) != 1
        || SSL_CTX_use_PrivateKey_file(context, settings.key.c_str(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_check_private_key(context) != 1) {
        SSL_CTX_free(context);
        throw std::runtime_error("the certificate or key cannot be used");
    }
    return context;
}

}

HttpService::HttpService(ServiceSettings settings, std::shared_ptr<RequestLog> log)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->settings = std::move(settings);
    m_shared->log = std::move(log);
    // TLS is used only when a certificate was given; main insists that a key comes with it.
    if (!m_shared->settings.certificate.empty())
        m_shared->tls = MakeTlsContext(m_shared->settings);

    // The listener is non-blocking because the run loop calls accept only on readiness. Accepted
    // sockets lack that flag, so the time-outs set below govern their blocking reads and writes.
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listener, 32) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // On every failure the descriptor, if one was made, is closed before the throw.
        if (m_listener >= 0)
            close(m_listener);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);

    auto shared = m_shared;
    int listener = m_listener;
    m_source = standin::RunLoop::Main().AddFd(m_listener, POLLIN, [shared, listener](short) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Refused connections are closed at once. The check and the increment below both happen in
        // this callback, while connection threads only decrement.
        if (shared->connections.load() >= kMaxConnections || !qvx::PeerIsOurUser(fd)) {
            close(fd);
            return;
        }
        timeval limit {};
        // Splits the time-out into seconds and microseconds, so 2.5 gives 2 and 500000.
        limit.tv_sec = time_t(shared->settings.connectionTimeout);
        limit.tv_usec = suseconds_t((shared->settings.connectionTimeout - double(limit.tv_sec)) * 1e6);
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        ++shared->connections;
        // The thread is detached and holds its own copy of Shared, and the count is lowered even
        // when Serve throws.
        std::thread([shared, fd] {
            try {
                Stream stream(fd, shared->tls);
                Serve(stream, *shared);
            } catch (const std::exception&) {
            }
            --shared->connections;
        }).detach();
    });
}

HttpService::~HttpService()
{
    // Stops new accepts; threads already running keep their own Shared and finish on their own.
    standin::RunLoop::Main().RemoveFd(m_source);
    close(m_listener);
}

}
