/*
 * Tests the standin launch services' URL scheme table together with the URL handler bundle. A test
 * builds the handler bundle and maps schemes to it. It then opens URLs through LSOpenCFURLRef and
 * NSWorkspace and waits for the handler's reports of the URLs it received and decoded. The launch
 * records are shared state, so each test resets them first and their counts cover that test alone.
 * A URL whose scheme has no handler goes to a recording opener and is not launched.
 */
#include <standin/cocoa.h>
#include <standin/launch.h>
#include <standin_url_handler/url_handler_bundle.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using standin_url_handler::testing::WaitForHandledURLs;

namespace {

// The caller owns the returned URL and must CFRelease it; the temporary string is released here.
CFURLRef MakeURL(const std::string& text)
{
    CFStringRef string = standin::cf::CreateStringUtf8(text);
    CFURLRef url = CFURLCreateWithString(nullptr, string, nullptr);
    CFRelease(string);
    return url;
}

}

TEST(StandinURLHandler, SchemeTableLaunchesTheHandlerWhichDecodesMail)
{
    trelvo::test::TempEnvironment env;
    standin::launch::ResetRecords();
    fs::path app = standin_url_handler::testing::MakeURLHandlerBundle(env.root());
    // Scheme names match without regard to case: "HTTP" is registered, and "Mailto" finds the
    // mailto entry.
    for (const char* scheme : { "mailto", "HTTP", "https" })
        ASSERT_TRUE(standin::launch::SetURLSchemeHandler(scheme, app.string()));
    EXPECT_EQ(standin::launch::URLSchemeHandler("Mailto"), app.string());

    // Escaped as a form escapes its answers: "#", "&", "+", "=", "%" and UTF-8 arrive whole.
    const std::string mail = "mailto:register%40karvesta.invalid?subject=Smith%20Karvesta%20Registration"
                             "&body=ADDR%09Apt%20%235%09a%26b%09x%2By%0A%C3%A9%3D100%25%09%0A";
    CFURLRef mailURL = MakeURL(mail);
    ASSERT_EQ(LSOpenCFURLRef(mailURL, nullptr), noErr);
    CFURLRef page = MakeURL("https://www.karvesta.invalid/product");
    EXPECT_TRUE(NSWorkspace::sharedWorkspace().openURL(page));

    // The two launches may report in either order, so they are told apart by isMail, not by
    // position.
    auto handled = WaitForHandledURLs(2);
    ASSERT_EQ(handled.size(), 2u);
    const auto& first = handled[0].isMail ? handled[0] : handled[1];
    const auto& second = handled[0].isMail ? handled[1] : handled[0];
    EXPECT_EQ(first.url, mail);
    EXPECT_EQ(first.address, "register@karvesta.invalid");
    EXPECT_EQ(first.subject, "Smith Karvesta Registration");
    // Each escape arrives decoded: %09 as a tab, %23 as #, %26 as &, %2B as +, %0A as a newline,
    // %C3%A9 as its two UTF-8 bytes, %3D as = and %25 as %.
    EXPECT_EQ(first.body, "ADDR\tApt #5\ta&b\tx+y\n\xc3\xa9=100%\t\n");
    EXPECT_EQ(second.url, "https://www.karvesta.invalid/product");
    EXPECT_FALSE(second.isMail);

    auto launches = standin::launch::Launches();
    ASSERT_EQ(launches.size(), 2u);
    // The handler is launched with its executable followed by the URL exactly as opened.
    EXPECT_EQ(launches[0].arguments, (std::vector<std::string> { launches[0].executable, mail }));
    // Both schemes had handlers, so nothing reached the recording opener.
    EXPECT_TRUE(standin::launch::OpenedURLs().empty());
    for (CFURLRef url : { mailURL, page })
        CFRelease(url);
}

TEST(StandinURLHandler, MissingHandlerFailsAndUnmappedSchemesAreRecorded)
{
    trelvo::test::TempEnvironment env;
    standin::launch::ResetRecords();
    ASSERT_TRUE(standin::launch::SetURLSchemeHandler("mailto", (env.root() / "Gone.app").string()));
    fs::create_directories(env.root() / "Empty.app");
    ASSERT_TRUE(standin::launch::SetURLSchemeHandler("http", (env.root() / "Empty.app").string()));
    CFURLRef mail = MakeURL("mailto:a@b.invalid?subject=x");
    CFURLRef web = MakeURL("http://127.0.0.1/x");
    CFURLRef news = MakeURL("news:comp.lang");
    // The mailto handler's bundle does not exist and Empty.app has no executable, so both opens
    // fail; a null URL fails as well. Only the unmapped news URL succeeds, and it is recorded.
    EXPECT_EQ(LSOpenCFURLRef(mail, nullptr), kLSApplicationNotFoundErr);
    EXPECT_FALSE(NSWorkspace::sharedWorkspace().openURL(mail));
    EXPECT_FALSE(NSWorkspace::sharedWorkspace().openURL(web));
    EXPECT_FALSE(NSWorkspace::sharedWorkspace().openURL(nullptr));
    EXPECT_TRUE(NSWorkspace::sharedWorkspace().openURL(news));
    EXPECT_EQ(standin::launch::OpenedURLs(), std::vector<std::string> { "news:comp.lang" });
    // No launch happened because each mapped handler failed.
    EXPECT_TRUE(standin::launch::Launches().empty());

    // Removing a handler brings back the recording opener.
    ASSERT_TRUE(standin::launch::SetURLSchemeHandler("mailto", ""));
    EXPECT_TRUE(NSWorkspace::sharedWorkspace().openURL(mail));
    // The mailto URL now joins news in the opener's record, making two.
    EXPECT_EQ(standin::launch::OpenedURLs().size(), 2u);
    for (CFURLRef url : { mail, web, news })
        CFRelease(url);
}
