/*
 * Runs a Cocoa-style application. NSApplicationMain registers the process, serves toolkit and form
 * frames over the process socket, installs the quit event, opens one untitled document of the
 * class the main bundle's Info names, then runs the event loop with an autorelease pool per pass.
 * NSApplication::terminate asks the delegate before it stops that loop. The file also keeps the
 * operating-system version string a test may set.
 */
#include "standin/cocoa/application.h"

#include "standin/cocoa.h"
#include "standin/cocoa/document.h"
#include "standin/cocoa/form.h"

#include "quit_event.h"
#include <standin/events.h>
#include <standin/events/application_loop.h>
#include <standin/loop.h>
#include <standin/process/registry.h>
#include <standin/process/socket.h>
#include <standin/toolkit/remote.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::shared_ptr<NSDocument>& OpenDocument()
{
    // Holds the one open document for the life of the process. It is set before the document
    // initialises, so NSApplicationDocument can reach it from init.
    static auto* document = new std::shared_ptr<NSDocument>;
    return *document;
}

CFStringRef InfoString(CFBundleRef bundle, CFStringRef key)
{
    CFTypeRef value = bundle ? CFBundleGetValueForInfoDictionaryKey(bundle, key) : nullptr;
    // Null unless the Info value is a string.
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// The document class of the first document type, as Cocoa's document controller reads it.
std::string DocumentClassName(CFBundleRef bundle)
{
    CFTypeRef types = bundle ? CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleDocumentTypes")) : nullptr;
    if (!types || CFGetTypeID(types) != CFArrayGetTypeID() || CFArrayGetCount(static_cast<CFArrayRef>(types)) == 0)
        return {};
    CFTypeRef first = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(types), 0);
    if (!first || CFGetTypeID(first) != CFDictionaryGetTypeID())
        return {};
    CFTypeRef name = CFDictionaryGetValue(static_cast<CFDictionaryRef>(first), CFSTR("NSDocumentClass"));
    return name && CFGetTypeID(name) == CFStringGetTypeID() ? standin::cf::ToUtf8(static_cast<CFStringRef>(name))
                                                            : std::string();
}

OSType Signature(CFBundleRef bundle)
{
    const std::string text = standin::cf::ToUtf8(InfoString(bundle, CFSTR("CFBundleSignature")));
    // Packs exactly four bytes big-endian: "ABCD" gives 0x41424344. Any other length gives the
    // unknown code.
    if (text.size() != 4)
        return 0x3F3F3F3F; // unknown
    return OSType(UInt8(text[0])) << 24 | OSType(UInt8(text[1])) << 16 | OSType(UInt8(text[2])) << 8 | UInt8(text[3]);
}

void OpenUntitledDocument(CFBundleRef bundle)
{
    const std::string className = DocumentClassName(bundle);
    const standin::cocoa::ObjCClass* type = standin::cocoa::LookUpClass(className);
    if (!type) {
        std::fprintf(stderr, "NSApplicationMain: no document class \"%s\"\n", className.c_str());
        return;
    }
    // A class that is registered but not derived from NSDocument fails this cast and opens
    // nothing.
    auto document = std::dynamic_pointer_cast<NSDocument>(type->alloc());
    if (!document) {
        std::fprintf(stderr, "NSApplicationMain: %s is not a document class\n", className.c_str());
        return;
    }
    OpenDocument() = document;
    // A failed init, or a terminate during init, stops before any window controller is made; the
    // document stays recorded.
    if (!document->init() || NSApp().hasTerminated())
        return;
    document->makeWindowControllers();
    document->showWindows();
}

}

NSApplication& NSApplication::sharedApplication()
{
    static auto* application = new NSApplication;
    return *application;
}

NSApplication& NSApp() { return NSApplication::sharedApplication(); }

void NSApplication::terminate(NSObject*)
{
    // A second terminate does nothing, so willTerminate reaches the delegate once until
    // resetForTesting clears the flag.
    if (mTerminated)
        return;
    if (mDelegate && mDelegate->applicationShouldTerminate(this) == NSTerminateCancel)
        return;
    if (mDelegate)
        mDelegate->applicationWillTerminate(nullptr);
    mTerminated = true;
    // Also seen by a loop run pass by pass, which is not a Run of the main loop.
    QuitApplicationEventLoop();
}

void NSApplication::resetForTesting()
{
    mDelegate = nullptr;
    mTerminated = false;
}

NSDocument* NSApplicationDocument() { return OpenDocument().get(); }

int NSApplicationMain(int, const char**)
{
    NSAutoreleasePool pool;
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFStringRef name = InfoString(bundle, kCFBundleNameKey);
    // The process name falls back from the bundle name to the executable name, then to
    // Application.
    if (!name)
        name = InfoString(bundle, CFSTR("CFBundleExecutable"));
    // Any exception from registration or serving ends the program with status 1 and the message on
    // standard error.
    try {
        auto registration = standin::RegisterProcess(standin::cf::ToUtf8(name ? name : CFSTR("Application")),
            Signature(bundle), standin::cf::ToUtf8(bundle ? CFBundleGetIdentifier(bundle) : nullptr));
        standin::toolkit::ServeOverProcessSocket();
        standin::cocoa::ServeFormFrames();
        standin::cocoa::detail::InstallQuitEvent([] { NSApp().terminate(nullptr); });
        OpenUntitledDocument(bundle);
        // A document that terminated the application while opening keeps the loop from starting.
        if (!NSApp().hasTerminated())
            standin::cocoa::RunApplicationEventLoopWithPools();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "NSApplicationMain: %s\n", error.what());
        return 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return 0;
}

NSProcessInfo& NSProcessInfo::processInfo()
{
    static NSProcessInfo info;
    return info;
}

namespace {

CFStringRef& ConfiguredVersion()
{
    static CFStringRef version = nullptr;
    return version;
}

}

CFStringRef NSProcessInfo::operatingSystemVersionString() const
{
    // A version set by SetOperatingSystemVersion wins. Next comes a non-empty environment
    // variable, as a new autoreleased string on each call, and last the fixed default.
    if (ConfiguredVersion())
        return ConfiguredVersion();
    const char* text = std::getenv("TRELVO_STANDIN_OS_VERSION");
    if (text && *text)
        return static_cast<CFStringRef>(NSAutorelease(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8)));
    return CFSTR("Version 10.4.9 (Build 8P135)");
}

namespace standin::cocoa {

void SetOperatingSystemVersion(CFStringRef version)
{
    if (ConfiguredVersion())
        CFRelease(ConfiguredVersion());
    // Null clears the setting, so the environment variable and the default apply again.
    ConfiguredVersion() = version ? CFStringCreateCopy(nullptr, version) : nullptr;
}

void PerformAfterDelay(NSObject* target, std::function<void()> work, double seconds)
{
    // Holds the target alive for as long as the timer's callback exists. A target not owned by a
    // shared_ptr locks to null and is not kept.
    auto keep = target ? target->weak_from_this().lock() : nullptr;
    standin::RunLoop::Main().AddTimer(standin::Clock::Now() + seconds, 0,
        [keep = std::move(keep), work = std::move(work)] { work(); });
}

void RunApplicationEventLoopWithPools()
{
    standin::events::BeginApplicationEventLoop();
    for (bool more = true; more;) {
        // A fresh pool each pass drains what that pass autoreleased; the loop ends when a pass
        // returns false.
        NSAutoreleasePool pool;
        more = standin::events::RunApplicationEventLoopPass();
    }
}

void ServeFormFrames()
{
    standin::RegisterMessageKind(kTypeTextFrame, [](standin::Connection& connection, standin::Frame frame) {
        NSAutoreleasePool pool;
        // The payload is UTF-8 text. Bytes that are not valid UTF-8 give null and a reply of 0, as
        // do no key window or a window that refuses the text.
        CFStringRef text = CFStringCreateWithBytes(nullptr, frame.payload.data(), CFIndex(frame.payload.size()),
            kCFStringEncodingUTF8, false);
        NSWindow* window = KeyWindow();
        const bool taken = text && window && window->typeText(text);
        if (text)
            CFRelease(text);
        standin::Frame reply { kTypeTextFrame, {} };
        standin::PutU32(reply.payload, taken ? 1 : 0);
        connection.Send(reply);
    });
    standin::RegisterMessageKind(kAlertAnswerFrame, [](standin::Connection& connection, standin::Frame frame) {
        // Only a four-byte payload is taken. It is read as a signed answer and queued for the next
        // alert panel, and the reply is 1 when queued, 0 otherwise.
        const bool valid = frame.payload.size() == 4;
        if (valid)
            QueueAlertAnswer(int(SInt32(standin::GetU32(frame.payload.data()))));
        standin::Frame reply { kAlertAnswerFrame, {} };
        standin::PutU32(reply.payload, valid ? 1 : 0);
        connection.Send(reply);
    });
}

}
