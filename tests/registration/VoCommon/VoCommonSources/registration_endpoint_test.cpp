/*
 * Checks how the registration endpoint is chosen and which addresses may be used.
 * VoRegistrationEndpoint fetches the product file, named after the lowercased product code with
 * .mrpc, then falls back to default.mrpc and then to the built-in base; in every case /1 is
 * appended to the chosen first line. CheckEndpoint gives each case its own folder and a local
 * registration server that answers from a script, writes the endpoint files with addresses filled
 * in, and captures stderr to see which fetches logged an error. VoIsPermittedRegistrationAddress
 * is checked separately against https, loopback http and rejected forms.
 */
#include "VoRegistrationAddresses.h"

#include <registration_server/registration_server_process.h>
#include <standin/url.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using registration_server::testing::RegistrationServerProcess;

namespace {

// Returns an autoreleased string, so callers need an open pool and must not release it.
CFStringRef Str(const std::string& text)
{
    return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(text)));
}

struct EndpointCase {
    const char* name;
    const char* productFile;  // null: no file
    const char* defaultFile;  // null: no file
    const char* script;       // the server's answer script
    const char* expected;     // "<server>" stands for the server's address, "<base>" for the service base
    // The two flags say whether stderr must report a failed fetch of the product file or of
    // default.mrpc.
    bool productLogLine;
    bool defaultLogLine;
};

// Replaces every occurrence, searching again from the start after each replacement; 8 and 6 are
// the lengths of the two markers.
std::string Substitute(std::string text, const std::string& server)
{
    for (auto at = text.find("<server>"); at != std::string::npos; at = text.find("<server>"))
        text.replace(at, 8, server);
    for (auto at = text.find("<base>"); at != std::string::npos; at = text.find("<base>"))
        text.replace(at, 6, "https://register.karvesta.invalid/xmlrpc");
    return text;
}


void CheckEndpoint(const fs::path& folder, const EndpointCase& c)
{
    SCOPED_TRACE(c.name);
    fs::create_directories(folder);
    // The server is started on the case's folder before the endpoint files and the answers script
    // are written into it.
    RegistrationServerProcess server(folder);
    const std::string base = server.BaseURL();
    if (c.productFile)
        std::ofstream(folder / "krv1.mrpc") << Substitute(c.productFile, base);
    if (c.defaultFile)
        std::ofstream(folder / "default.mrpc") << Substitute(c.defaultFile, base);
    std::ofstream(folder / "answers") << Substitute(c.script, base);
    NSAutoreleasePool pool;
    standin::url::ResetRecords();

    ::testing::internal::CaptureStderr();
    // The first argument is the server's base with a trailing slash, under which the endpoint
    // files are fetched; the second is the built-in base.
    const std::string endpoint = standin::cf::ToUtf8(VoRegistrationEndpoint(Str(base + "/"),
        CFSTR("https://register.karvesta.invalid/xmlrpc"), CFSTR("KRV1")));
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(endpoint, Substitute(c.expected, base));
    EXPECT_EQ(log.find("Error getting krv1.mrpc") != std::string::npos, c.productLogLine) << log;
    EXPECT_EQ(log.find("Error getting default.mrpc") != std::string::npos, c.defaultLogLine) << log;
    // Each request the server received must have been a GET.
    for (auto& request : server.Requests())
        EXPECT_EQ(request.method, "GET") << request.path;
}

}

TEST(RegistrationSubmit, TheEndpointComesFromTheFirstReadableEndpointFile)
{
    trelvo::test::TempEnvironment env;
    // Only the first line of a file counts, and an empty first line yields just /1. A product file
    // that is not UTF-8 gives the built-in base without logging either file. A redirect of the
    // product file to plain http on another host is refused, so default.mrpc wins, while a
    // redirect that stays on loopback is followed without error.
    const EndpointCase cases[] = {
        { "product", "<server>/rpc\nsecond line\n", "<server>/other", "", "<server>/rpc/1", false, false },
        { "wholeTextWithoutLineFeed", "<server>/rpc", nullptr, "", "<server>/rpc/1", false, false },
        { "defaultOnly", nullptr, "<server>/fallback\n", "", "<server>/fallback/1", true, false },
        { "neither", nullptr, nullptr, "", "<base>/1", true, true },
        { "notFoundAndServerError", "<server>/rpc", "<server>/other",
            "path /krv1.mrpc status 404\npath /default.mrpc status 500\n", "<base>/1", true, true },
        { "emptyBody", "<server>/rpc", nullptr, "path /krv1.mrpc empty\n", "<base>/1", true, true },
        { "firstLineEmpty", "\n<server>/rpc\n", nullptr, "", "/1", false, false },
        { "notUtf8", "\xff\xfe", nullptr, "", "<base>/1", false, false },
        { "redirectToPlainHttpElsewhere", "<server>/rpc", "<server>/fallback",
            "path /krv1.mrpc redirect http://example.com/krv1.mrpc\n", "<server>/fallback/1", true, false },
        { "redirectOnLoopback", nullptr, "<server>/fallback",
            "path /krv1.mrpc redirect <server>/default.mrpc\n", "<server>/fallback/1", false, false } };
    for (const auto& c : cases)
        CheckEndpoint(env.root() / c.name, c);
}

TEST(RegistrationSubmit, EndpointFilesAreNotReadOverPlainHttpElsewhere)
{
    trelvo::test::TempEnvironment env;
    NSAutoreleasePool pool;
    standin::url::ResetRecords();
    ::testing::internal::CaptureStderr();
    // A plain http base outside loopback is refused before any transfer: the log names the refused
    // address, default.mrpc is reported as failed, and the built-in base is used.
    const std::string endpoint = standin::cf::ToUtf8(VoRegistrationEndpoint(CFSTR("http://register.example.com/"),
        CFSTR("https://register.karvesta.invalid/xmlrpc"), CFSTR("KRV1")));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(endpoint, "https://register.karvesta.invalid/xmlrpc/1");
    EXPECT_NE(log.find("Refusing registration address http://register.example.com/krv1.mrpc"), std::string::npos) << log;
    EXPECT_NE(log.find("Error getting default.mrpc"), std::string::npos);
    EXPECT_TRUE(standin::url::Transfers().empty());
}

TEST(RegistrationSubmit, OnlyHttpsOrLoopbackHttpIsPermitted)
{
    NSAutoreleasePool pool;
    // Scheme and host ignore letter case. Plain http passes only for 127.x.x.x, localhost and
    // [::1], with any user part ignored. A host that merely begins like a loopback address, other
    // schemes, relative or empty text, and a URL with no host are refused.
    const std::pair<const char*, BOOL> cases[] = {
        { "https://register.karvesta.invalid/xmlrpc/1", YES }, { "HTTPS://Example.com:8443/x", YES },
        { "http://127.0.0.1:5000/rpc/1", YES }, { "http://127.8.9.10/", YES }, { "http://localhost/x", YES },
        { "http://LocalHost:80/x", YES }, { "http://[::1]:8080/x", YES }, { "http://user@127.0.0.1/x", YES },
        { "http://example.com/x", NO }, { "http://127.0.0.1.example.com/x", NO }, { "http://[::2]/x", NO },
        { "http://128.0.0.1/x", NO }, { "ftp://localhost/x", NO }, { "mailto:reg@karvesta.invalid", NO },
        { "/1", NO }, { "", NO }, { "https:///nohost", NO },
    };
    for (auto& [address, permitted] : cases)
        EXPECT_EQ(VoIsPermittedRegistrationAddress(Str(address)), permitted) << address;
    EXPECT_EQ(VoIsPermittedRegistrationAddress(nullptr), NO);
}
