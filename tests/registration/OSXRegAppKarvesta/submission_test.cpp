// Submitting the form in process: real HTTP on loopback against the stand-in registration service
// (a separate process), the e-mail path through the stand-in URL handler, on the virtual clock.

#include "form_fixture.h"

#include <VoBase64.h>
#include <registration_server/registration_server_process.h>
#include <standin/core.h>
#include <standin/launch.h>
#include <standin/loop.h>
#include <standin/url.h>
#include <standin_url_handler/url_handler_bundle.h>

#include <testsupport/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using registration_server::testing::RegistrationServerProcess;
using reg_test::FormFixture;

namespace {

// Runs the main loop until `done`, or the wait limit.
bool PumpUntil(const std::function<bool()>& done)
{
    // Returns WaitUntil's result: true once `done` holds, false if its wait limit passes first.
    // Each try runs one pass of the main loop, waiting at most 0.02 seconds, so network callbacks
    // and timers are delivered between checks.
    return trelvo::test::WaitUntil(done, [] { standin::RunLoop::Main().RunOnce(0.02); });
}

// Runs the main loop for `seconds` of real time.
void PumpFor(double seconds)
{
    // Uses real time on the steady clock, not the virtual clock, so it still ends after a test has
    // switched the virtual clock on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    PumpUntil([end] { return std::chrono::steady_clock::now() >= end; });
}

std::string Plist(const std::vector<std::pair<std::string, std::string>>& strings)
{
    // Values are inserted as they are, with no XML escaping, so callers must pass text without
    // markup characters.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    for (auto& [key, value] : strings)
        text += "<key>" + key + "</key><string>" + value + "</string>";
    return text + "</dict></plist>\n";
}

std::string LastAlert()
{
    auto alerts = standin::cocoa::AlertPanelsShown();
    // Gives "(none)" when nothing was shown, so assertion messages always print something;
    // otherwise it gives the title and message of the latest alert.
    return alerts.empty() ? "(none)" : alerts.back().title + ": " + alerts.back().message;
}

class RegistrationSubmit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The URL records are process-wide; clearing them lets Transfers and RefusedByGuard count
        // only this test's traffic.
        standin::url::ResetRecords();
        // The registration server is started on this folder, so endpoint files the tests write
        // here can be fetched by the form.
        fs::create_directories(service());
    }
    void TearDown() override
    {
        // Without this, the virtual clock and the variables that trust a certificate or turn off
        // the URL guard would carry over into later tests.
        standin::Clock::UseVirtual(false);
        unsetenv("TRELVO_STANDIN_CA_FILE");
        unsetenv("TRELVO_STANDIN_URL_GUARD");
    }
    fs::path service() const { return form.bundle().parent_path() / "service"; }

    // The form's addresses: the product page, endpoint files and service on `base`.
    void UseService(const std::string& base)
    {
        // RedirectFolderAddress is the folder the endpoint files are fetched from; tests that
        // write no endpoint file still reach this server's service address.
        form.writePreferences(Plist({ { "ProductPageAddress", base + "/product.html" },
            { "RedirectFolderAddress", base + "/" }, { "ServiceBaseAddress", base + "/rpc" },
            { "RegistrationMailbox", "registration@karvesta.invalid" } }));
    }
    // Opens the form, fills the required answers and goes to the submission page.
    void OpenFilled()
    {
        form.open();
        RegModel& model = form.model();
        // The answers include characters that need escaping in XML, URLs or mail text (#, &, +, an
        // accented letter), so the tests can check each one arrives unchanged.
        const std::pair<CFStringRef, CFStringRef> answers[] = { { CFSTR("FNAM"), CFSTR("Ada") },
            { CFSTR("LNAM"), CFSTR("Lovelace") }, { CFSTR("ADD1"), CFSTR("Apt #5") }, { CFSTR("CITY"), CFSTR("a&b") },
            { CFSTR("STAT"), CFSTR("CA") }, { CFSTR("ZIPC"), CFSTR("x+y") }, { CFSTR("EMAL"), CFSTR("ada@example.com") },
            { CFSTR("NOFY"), CFSTR("é") } };
        for (auto& [code, value] : answers)
            model.setValue(value, code);
        // Submitting starts from the submission page; Page compares against these tab identifiers.
        model.tabView()->selectTabViewItemWithIdentifier(CFSTR("Subm"));
    }
    void ChooseMail()
    {
        HIViewRef ip = HIViewGetFirstSubview(form.model().regGroup()->view());
        // Selecting the cell after the group's first subview switches sending to e-mail instead of
        // the web service.
        form.model().regGroup()->selectCell(HIViewGetNextView(ip));
    }
    std::string Page() const
    {
        NSTabViewItem* page = form.model().tabView()->selectedTabViewItem();
        // Gives an empty string when no page is selected.
        return page ? standin::cf::ToUtf8(page->identifier()) : "";
    }
    bool ProgressShown() const { return !form.document().mProgressBox->isHidden(); }
    // Presses submit and waits for the end of the submission.
    bool Submit()
    {
        form.model().doRegister(nullptr);
        // Returns false only if the wait limit passes while the submission is still running.
        return PumpUntil([&] { return !form.document().isSubmitting(); });
    }
    std::vector<registration_server::testing::RecordedRequest> Posts(const RegistrationServerProcess& server) const
    {
        auto requests = server.Requests();
        // Drops the GET requests for the endpoint files and the product page, leaving only the
        // registration posts.
        std::erase_if(requests, [](auto& request) { return request.method != "POST"; });
        return requests;
    }

    FormFixture form;
    NSAutoreleasePool pool;
};

}

TEST_F(RegistrationSubmit, TheWebServiceGetsTheExactPostAndTheFormThanks)
{
    RegistrationServerProcess server(service());
    // Only the first line names the endpoint; the second line is there to show that the rest is
    // ignored. The post then goes to that address plus "/1".
    std::ofstream(service() / "krv1.mrpc") << server.BaseURL() << "/service\nignored\n";
    // The half-second delay keeps the request running long enough for the progress box and the
    // animated bar to be seen right after pressing.
    server.SetScript("post delay 0.5\n");
    UseService(server.BaseURL());
    OpenFilled();
    // An answer under a header code replaces the header's value.
    form.model().setValue(CFSTR("FR"), CFSTR("LANG"));
    form.model().valueForKey(CFSTR("LANG"));

    // doRegister returns before the answer arrives; the result comes in through the main loop
    // pumped below.
    form.model().doRegister(nullptr);
    EXPECT_TRUE(ProgressShown());
    EXPECT_TRUE(form.document().mProgressBar->isAnimating());
    ASSERT_TRUE(PumpUntil([&] { return !form.document().isSubmitting(); }));
    EXPECT_FALSE(ProgressShown());
    EXPECT_EQ(Page(), "Thnk");
    EXPECT_TRUE(form.document().mHaveRegistered);
    EXPECT_TRUE(standin::cocoa::AlertPanelsShown().empty()) << LastAlert();

    auto posts = Posts(server);
    ASSERT_EQ(posts.size(), 1u);
    const auto& post = posts[0];
    EXPECT_EQ(post.path, "/service/1");
    EXPECT_EQ(post.Header("Content-Type"), "text/xml");
    // No Expect header is sent with the post.
    EXPECT_EQ(post.Header("Expect"), "");
    ASSERT_EQ(post.parameters.size(), 2u);
    // The first parameter is the product code and the second is the tab-separated field text.
    EXPECT_EQ(post.parameters[0], "KRV1");
    const std::string& fields = post.parameters[1];
    // The fields start in this fixed order, with LANG carrying the answer set above instead of the
    // header's value. Each field is CODE:value followed by a tab, and the list ends with a tab and
    // then a newline.
    EXPECT_EQ(fields.rfind("MFGR:KRVC\tPROD:KRV1\tRgVr:M060508\tBlVr:M060907PPK\tVERS:0103\tVRST:0103 (EN)\t"
                           "PRNM:Karvesta Product\tLANG:FR\tFNAM:Ada\tLNAM:Lovelace\t", 0), 0u) << fields;
    EXPECT_NE(fields.find("\tADD1:Apt #5\t"), std::string::npos);
    EXPECT_NE(fields.find("\tNOFY:é\t"), std::string::npos);
    EXPECT_EQ(fields.substr(fields.size() - 2), "\t\n");
    // Both parameters travel base64-encoded inside an XML-RPC sendRegistration call; the second is
    // exactly the field text checked above.
    EXPECT_EQ(post.body,
        "<?xml version=\"1.0\"?><methodCall><methodName>sendRegistration</methodName><params><param><value><base64>"
        "S1JWMQ==</base64></value></param><param><value><base64>" + Base64String(fields)
            + "</base64></value></param></params></methodCall>");

    // The product page opened in the browser; quitting now asks nothing and writes no login item.
    auto opened = standin::launch::OpenedURLs();
    // Pressing submit opens the product page once, in addition to sending the post.
    EXPECT_EQ(std::count(opened.begin(), opened.end(), server.BaseURL() + "/product.html"), 1);
    // Once registered, the quit question is skipped and no reminder login item is written.
    EXPECT_EQ(form.document().applicationShouldTerminate(&NSApp()), NSTerminateNow);
    EXPECT_TRUE(standin::cocoa::AlertPanelsShown().empty());
    EXPECT_FALSE(fs::exists(form.preferencesFile().parent_path() / "loginwindow.plist"));
}

TEST_F(RegistrationSubmit, EachFailureShowsItsCodeAndASecondSubmissionSucceeds)
{
    RegistrationServerProcess server(service());
    std::ofstream(service() / "krv1.mrpc") << server.BaseURL() << "/rpc\n";
    UseService(server.BaseURL());
    OpenFilled();
    // On the virtual clock, time-outs come only when the test advances it, so the silent and
    // trickling cases take no real minute.
    standin::Clock::UseVirtual(true);
    std::string redirects;
    // Builds a redirect chain in which /hopN leads to /hopN+1 up to /hop6. With the first redirect
    // from /rpc/1, the request meets seven redirects before reaching /hop6.
    for (int hop = 0; hop < 6; ++hop)
        redirects += "path /hop" + std::to_string(hop) + " redirect " + server.BaseURL() + "/hop"
            + std::to_string(hop + 1) + "\n";
    struct Case {
        std::string script;
        std::string alert; // the alert's text after "Error code "
        double advance = 0; // virtual seconds before the time-out comes
    };
    // The fault number 99999999999 does not fit in 32 bits and shows as 2147483647, the largest
    // 32-bit signed value.
    const Case cases[] = {
        { "post false\n", "-2\nUnknown registration error" },
        { "post fault 4 Bad ZIP\n", "4\nBad ZIP" },
        { "post fault-noint No number\n", "-1\nNo number" },
        { "post fault 99999999999 Big\n", "2147483647\nBig" },
        { "post unterminated\n", "-1\nInvalid XML-RPC Response" },
        { "post neither\n", "-1\nInvalid XML-RPC Response" },
        { "post not-utf8\n", "-1\nInvalid XML-RPC Response" },
        { "path /rpc/1 silent\n", "-1001\n", 60 },
        { "path /rpc/1 trickle\n", "-1001\n", 60 },
        { "path /rpc/1 large 2000000\n", "-1103\n" },
        { "path /rpc/1 redirect " + server.BaseURL() + "/hop0\n" + redirects, "-1007\n" },
    };
    // Each case first fails, then the same form is submitted again against an empty script and
    // must succeed. The state is put back afterwards, so the next case starts unregistered on the
    // submission page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        server.SetScript(c.script);
        standin::cocoa::ClearAlertPanels();
        form.model().doRegister(nullptr);
        if (c.advance > 0) {
            // Half a second of real pumping lets the request start; it must still be running
            // before the clock jumps 60 seconds, past the time-out.
            PumpFor(0.5);
            EXPECT_TRUE(form.document().isSubmitting());
            standin::Clock::Advance(c.advance);
        }
        ASSERT_TRUE(PumpUntil([&] { return !form.document().isSubmitting(); }));
        // rfind at position 0 checks that the alert begins with the expected code and message;
        // anything after that is not compared.
        EXPECT_EQ(LastAlert().rfind("Registration Failed: Error code " + c.alert, 0), 0u) << LastAlert();
        EXPECT_EQ(Page(), "Subm");
        EXPECT_FALSE(form.document().mHaveRegistered);
        EXPECT_FALSE(ProgressShown());

        // The user submits again, and this time the service takes it.
        server.SetScript("");
        standin::cocoa::ClearAlertPanels();
        ASSERT_TRUE(Submit());
        EXPECT_TRUE(standin::cocoa::AlertPanelsShown().empty()) << LastAlert();
        EXPECT_EQ(Page(), "Thnk");
        EXPECT_TRUE(form.document().mHaveRegistered);
        // Without clearing the flag and returning to the submission page, the next case would
        // start already registered.
        form.document().setHaveRegistered(NO);
        form.model().tabView()->selectTabViewItemWithIdentifier(CFSTR("Subm"));
    }
}

TEST_F(RegistrationSubmit, ARefusedConnectionFailsWithItsCode)
{
    // Starting and then stopping a server gives a loopback address where nothing listens, so the
    // connection is refused.
    std::string stopped;
    {
        RegistrationServerProcess server(service());
        stopped = server.BaseURL();
        server.Stop();
    }
    UseService(stopped);
    OpenFilled();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Submit());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Error getting krv1.mrpc"), std::string::npos);
    EXPECT_NE(log.find("Error getting default.mrpc"), std::string::npos);
    EXPECT_EQ(LastAlert().rfind("Registration Failed: Error code -1004\n", 0), 0u) << LastAlert();
}

TEST_F(RegistrationSubmit, AnEndpointOverPlainHttpElsewhereIsNeverUsed)
{
    RegistrationServerProcess server(service());
    UseService(server.BaseURL());
    OpenFilled();
    // Tests two ways of reaching a plain-http address on another host: naming it in the endpoint
    // file, or redirecting to it from a loopback endpoint.
    const std::string cases[] = { "file", "redirect" };
    for (const auto& how : cases) {
        SCOPED_TRACE(how);
        if (how == "file") {
            // The form refuses this address before sending any request, and the log names it with
            // "/1" appended.
            std::ofstream(service() / "krv1.mrpc") << "http://register.example.com/rpc\n";
        } else {
            // With krv1.mrpc gone, the form uses default.mrpc; its loopback address then redirects
            // the post.
            fs::remove(service() / "krv1.mrpc");
            std::ofstream(service() / "default.mrpc") << server.BaseURL() << "/moved\n";
            server.SetScript("path /moved/1 redirect http://register.example.com/rpc/1\n");
        }
        standin::cocoa::ClearAlertPanels();
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(Submit());
        const std::string log = ::testing::internal::GetCapturedStderr();
        if (how == "file") {
            EXPECT_NE(log.find("Refusing registration address http://register.example.com/rpc/1"), std::string::npos) << log;
            EXPECT_EQ(LastAlert(), "Registration Failed: Error code -1\nUnable to submit registration");
        } else {
            // This path ends with -1022 instead of the form's own -1 alert.
            EXPECT_EQ(LastAlert().rfind("Registration Failed: Error code -1022\n", 0), 0u) << LastAlert();
        }
        // The endpoint named in a file is never posted to; a redirected POST stops at loopback.
        if (how == "file") {
            EXPECT_TRUE(Posts(server).empty());
        }
        EXPECT_FALSE(form.document().mHaveRegistered);
    }
}

TEST_F(RegistrationSubmit, ASecondPressWhileARequestRunsOnlyOpensTheProductPage)
{
    RegistrationServerProcess server(service());
    // A one-second delay keeps the first request running while the second press happens.
    server.SetScript("post delay 1\n");
    UseService(server.BaseURL());
    OpenFilled();
    form.model().doRegister(nullptr);
    // The second press, made while submitting, only opens the product page again: the page opens
    // twice and one post is sent.
    form.model().doRegister(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !form.document().isSubmitting(); }));
    auto opened = standin::launch::OpenedURLs();
    EXPECT_EQ(std::count(opened.begin(), opened.end(), server.BaseURL() + "/product.html"), 2);
    EXPECT_EQ(Posts(server).size(), 1u);
    EXPECT_EQ(Page(), "Thnk");
}

TEST_F(RegistrationSubmit, OverTlsOnlyATrustedCertificateIsSpokenTo)
{
    // The certificate is made for this test and is not trusted by default. The first submission
    // therefore fails TLS, and the server records no request at all, not even an endpoint-file
    // fetch.
    auto certificate = registration_server::testing::MakeTestCertificate(service(), "service");
    RegistrationServerProcess server(service(), certificate);
    UseService(server.BaseURL());
    OpenFilled();
    // Not trusted: the failure alert and no request received.
    ASSERT_TRUE(Submit());
    EXPECT_EQ(LastAlert().rfind("Registration Failed: Error code -120", 0), 0u) << LastAlert();
    EXPECT_TRUE(server.Requests().empty());

    // Trusting the test certificate through this variable lets the second submission post and
    // finish on the thanks page.
    setenv("TRELVO_STANDIN_CA_FILE", certificate.certificate.c_str(), 1);
    ASSERT_TRUE(Submit());
    EXPECT_EQ(Posts(server).size(), 1u);
    EXPECT_EQ(Page(), "Thnk");
}

TEST_F(RegistrationSubmit, TheShippedAddressesLeaveNoConnectionOutOfThisMachine)
{
    // Without UseService the form uses its shipped addresses, which the URL guard refuses to reach
    // from this machine.
    OpenFilled();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Submit());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LastAlert().rfind("Registration Failed: Error code -1003\n", 0), 0u) << LastAlert();
    // At least three transfers were refused, and every recorded transfer ended in an error, so
    // none reached the network.
    EXPECT_GE(standin::url::RefusedByGuard(), 3u);
    for (auto& transfer : standin::url::Transfers())
        EXPECT_NE(transfer.error, standin::url::kNoError) << transfer.url;

    // With the guard off, plain http to another host is still refused, by the form itself.
    setenv("TRELVO_STANDIN_URL_GUARD", "off", 1);
    // Written straight into the user defaults, these point the endpoint folder and the service at
    // plain http on another host.
    NSUserDefaults::standardUserDefaults().setObject(CFSTR("http://register.example.com/"), CFSTR("RedirectFolderAddress"));
    NSUserDefaults::standardUserDefaults().setObject(CFSTR("http://register.example.com/rpc"), CFSTR("ServiceBaseAddress"));
    // Cleared so that Transfers below counts only the second attempt, which must start no transfer
    // at all.
    standin::url::ResetRecords();
    standin::cocoa::ClearAlertPanels();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Submit());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LastAlert(), "Registration Failed: Error code -1\nUnable to submit registration");
    EXPECT_NE(log.find("Refusing registration address http://register.example.com/rpc/1"), std::string::npos) << log;
    EXPECT_TRUE(standin::url::Transfers().empty());
}

TEST_F(RegistrationSubmit, TheEMailProgramGetsTheWholeMessage)
{
    // The handler bundle registered for mailto records each URL it receives, so the test can read
    // the message the form built.
    const fs::path handler = standin_url_handler::testing::MakeURLHandlerBundle(form.bundle().parent_path());
    ASSERT_TRUE(standin::launch::SetURLSchemeHandler("mailto", handler.string()));
    // Nothing listens there; the e-mail path loads nothing.
    UseService("http://127.0.0.1:1");
    OpenFilled();
    ChooseMail();
    // The e-mail path finishes inside doRegister: the thanks page shows without pumping the loop.
    form.model().doRegister(nullptr);
    EXPECT_EQ(Page(), "Thnk");
    EXPECT_TRUE(form.document().mHaveRegistered);
    auto handled = standin_url_handler::testing::WaitForHandledURLs(1);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_TRUE(handled[0].isMail);
    EXPECT_EQ(handled[0].address, "registration@karvesta.invalid");
    // The subject is the surname answer followed by fixed text.
    EXPECT_EQ(handled[0].subject, "Lovelace Karvesta Registration");
    const std::string& body = handled[0].body;
    // The body begins with a fixed warning line and then a field block with one CODE:value per
    // line, starting with the same header fields as the web post.
    EXPECT_EQ(body.rfind("Please do not alter this file in any way\n\n>BeginFields\nMFGR:KRVC\nPROD:KRV1\n", 0), 0u) << body;
    // Characters that would need escaping in a mailto URL arrive unescaped in the handled body.
    for (const char* line : { "\nADD1:Apt #5\n", "\nCITY:a&b\n", "\nZIPC:x+y\n", "\nNOFY:é\n" })
        EXPECT_NE(body.find(line), std::string::npos) << line;
    // The last 12 characters are the closing marker with a newline on each side.
    EXPECT_EQ(body.substr(body.size() - 12), "\n>EndFields\n");
}

TEST_F(RegistrationSubmit, AnEMailProgramThatCannotBeOpenedLeavesTheFormUnregistered)
{
    // The handler points at a bundle path that does not exist, so opening the mail URL fails.
    ASSERT_TRUE(standin::launch::SetURLSchemeHandler("mailto", (form.bundle().parent_path() / "Missing.app").string()));
    OpenFilled();
    ChooseMail();
    form.model().doRegister(nullptr);
    // When the mail program cannot be opened, the form shows the generic -1 alert and stays on the
    // submission page.
    EXPECT_EQ(LastAlert(), "Registration Failed: Error code -1\nUnable to submit registration");
    EXPECT_EQ(Page(), "Subm");
    EXPECT_FALSE(form.document().mHaveRegistered);
}
