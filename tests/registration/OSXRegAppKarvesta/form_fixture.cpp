/*
 * Sets up each registration form test on a private copy of the built application bundle, made the
 * main bundle so resources and overrides come from it, and clears alert panels and application
 * state both before and after a test. open creates the document, stopping if init fails, then
 * makes its window controllers and loads the first one's window. Utf8 and Answer turn CF values
 * into text a test can compare.
 */
#include "form_fixture.h"

#include <fstream>

namespace fs = std::filesystem;

namespace reg_test {

FormFixture::FormFixture() : mBundle(mEnv.root() / "OSXRegAppKarvesta.app")
{
    fs::copy(REG_BUILD_BUNDLE, mBundle, fs::copy_options::recursive);
    standin::cf::SetMainBundlePath(mBundle.string());
    standin::cocoa::ClearAlertPanels();
    NSApp().resetForTesting();
}

FormFixture::~FormFixture()
{
    // The document is released before the application state is reset.
    mDocument.reset();
    NSApp().resetForTesting();
    standin::cf::SetMainBundlePath("");
}

fs::path FormFixture::preferencesFile() const
{
    return mEnv.home() / "Library/Preferences/com.karvesta.trelvo.registration.plist";
}

void FormFixture::addOverrides(const std::string& plist) const
{
    // Overrides go into the copied bundle's resources, so the built bundle is never changed.
    std::ofstream(mBundle / "Contents/Resources/PrefOverrides.plist") << plist;
}

void FormFixture::writePreferences(const std::string& plist) const
{
    fs::create_directories(preferencesFile().parent_path());
    std::ofstream(preferencesFile()) << plist;
}

void FormFixture::open()
{
    mDocument = std::make_shared<ExposedDocument>();
    if (!mDocument->init())
        return;
    mDocument->makeWindowControllers();
    mDocument->windowControllers().front()->window();
}

// Renders a CF value as UTF-8, with marker text for a missing value or one that is not a string.
std::string Utf8(CFTypeRef value)
{
    if (!value)
        return "(none)";
    if (CFGetTypeID(value) != CFStringGetTypeID())
        return "(not a string)";
    return standin::cf::ToUtf8(static_cast<CFStringRef>(value));
}

std::string Answer(CFStringRef code)
{
    // Reads as "(none)" when myCurrentAnswers is null or has no entry for code.
    return Utf8(myCurrentAnswers ? CFDictionaryGetValue(myCurrentAnswers, code) : nullptr);
}

}
