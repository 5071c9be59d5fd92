#pragma once
// A form document with its window loaded, in a temporary HOME, from a copy of the built bundle
// (so that a test can add resources to it).

#include "ProdRegDocument.h"
#include "RegModel.h"

#include <testsupport/temp_environment.h>

#include <filesystem>
#include <memory>
#include <string>

namespace reg_test {

// The document's protected fields, for reading.
class ExposedDocument : public ProdRegDocument {
public:
    using ProdRegDocument::mHeaderTags;
    using ProdRegDocument::mHeaderVals;
    using ProdRegDocument::mRegAppTitle;
    using ProdRegDocument::mHaveRegistered;
    using ProdRegDocument::mRegHasFinished;
    using ProdRegDocument::mProgressBox;
    using ProdRegDocument::mProgressBar;
    using ProdRegDocument::mNumReminds;
};

class FormFixture {
public:
    FormFixture();
    ~FormFixture();

    std::filesystem::path bundle() const { return mBundle; }
    std::filesystem::path preferencesFile() const;
    // Adds "PrefOverrides.plist" to the bundle (a property-list text).
    void addOverrides(const std::string& plist) const;
    // Writes the form's preferences file (a property-list text) before the document is made.
    void writePreferences(const std::string& plist) const;

    // Makes the document and loads its window.
    void open();
    ExposedDocument& document() const { return *mDocument; }
    RegModel& model() const { return *dynamic_cast<RegModel*>(mDocument->model()); }
    NSWindow& window() const { return *mDocument->windowControllers().front()->cocoaWindow(); }

private:
    trelvo::test::TempEnvironment mEnv;
    std::filesystem::path mBundle;
    std::shared_ptr<ExposedDocument> mDocument;
};

// The answer for a code as UTF-8 ("(none)" when there is none).
std::string Answer(CFStringRef code);
std::string Utf8(CFTypeRef value);

}
