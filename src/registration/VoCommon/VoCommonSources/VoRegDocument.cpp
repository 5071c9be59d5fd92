/*
 * Runs the registration form as a document. init registers the shared classes and runs the launch
 * check, which may quit at once. It then loads the saved answers: a per-product and a global
 * dictionary from the user defaults, each kept as an owned mutable copy with the bundle's
 * overrides laid on top. valForTag serves field values from them, product first.
 * performClosingCleanup commits any editing and writes the model's "answers" back to both places
 * in the defaults. The document itself holds no file data, and string lists reach bindings through
 * valueForKey.
 */
#include "VoRegDocument.h"

#include "EMailFormatter.h"
#include "VoAnswerFormatter.h"
#include "VoPopupButton.h"
#include "VoRegistrationAddresses.h"
#include "VoStringList.h"
#include "VoUSTelephoneFormatter.h"
#include "VoUserDefaultUtils.h"
#include "VoWindowController.h"

#include <cstdlib>

namespace {

template <class T>
void ReleaseField(T& field)
{
    // Nulling the field makes a second call, such as the one from the destructor, do nothing.
    if (field)
        CFRelease(field);
    field = nullptr;
}

CFMutableDictionaryRef NewDictionary()
{
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

CFStringRef StringOrNull(CFTypeRef value)
{
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// What a control can have stored as an answer.
bool IsAnswerValue(CFTypeRef value)
{
    // Only strings, booleans and numbers count; anything else found in the defaults is treated as
    // no value.
    if (!value)
        return false;
    const CFTypeID type = CFGetTypeID(value);
    return type == CFStringGetTypeID() || type == CFBooleanGetTypeID() || type == CFNumberGetTypeID();
}

void CopyEntries(CFDictionaryRef from, CFMutableDictionaryRef into)
{
    if (!from || !into)
        return;
    const CFIndex count = CFDictionaryGetCount(from);
    std::vector<const void*> keys(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count));
    CFDictionaryGetKeysAndValues(from, keys.data(), values.data());
    // Entries already in into are overwritten by those from from.
    for (CFIndex i = 0; i < count; ++i)
        CFDictionarySetValue(into, keys[std::size_t(i)], values[std::size_t(i)]);
}

}

void VoRegDocument::initialize()
{
    // Runs once per process. The string lists are read first, then these classes are registered by
    // name so they can be created from it.
    static bool done = false;
    if (done)
        return;
    done = true;
    VoStringList::readStringListsFromBundle();
    standin::cocoa::RegisterViewClass("VoPopupButton",
        [](HIViewRef view) -> std::unique_ptr<NSView> { return std::make_unique<VoPopupButton>(view); });
    standin::cocoa::RegisterClass("EMailFormatter", []() -> std::shared_ptr<NSObject> {
        return std::make_shared<EMailFormatter>();
    });
    standin::cocoa::RegisterClass("VoAnswerFormatter", []() -> std::shared_ptr<NSObject> {
        return std::make_shared<VoAnswerFormatter>();
    });
    standin::cocoa::RegisterClass("VoUSTelephoneFormatter", []() -> std::shared_ptr<NSObject> {
        return std::make_shared<VoUSTelephoneFormatter>();
    });
}

VoRegDocument::~VoRegDocument()
{
    // Clearing the delegate keeps the application from holding a pointer to the destroyed
    // document.
    if (NSApp().delegate() == this)
        NSApp().setDelegate(nullptr);
    ReleaseField(myAnswers);
    ReleaseField(mUserGlobalPrefFields);
    ReleaseField(mUserProdPrefFields);
    ReleaseField(mRegAppTitle);
    ReleaseField(mPrefFileFields);
    ReleaseField(mHeaderFileFields);
    ReleaseField(mHeaderTags);
    ReleaseField(mHeaderVals);
    ReleaseField(mNumReminds);
    ReleaseField(mReceivedData);
}

VoRegDocument* VoRegDocument::init()
{
    // Class registration comes before the base init and before any window is loaded.
    initialize();
    if (!NSDocument::init())
        return nullptr;
    if (NSBundle* bundle = NSBundle::mainBundle())
        VoRegisterRegistrationAddresses(bundle->pathForResource(CFSTR("RegistrationAddresses"), CFSTR("plist")));
    // Registration addresses are set up first. When the launch check says not to run, the
    // application quits and no document is made.
    if (!shouldWeRun()) {
        NSApp().terminate(nullptr);
        return nullptr;
    }
    setUpHeaders();
    if (mProgressBox)
        mProgressBox->setHidden(YES);
    ReleaseField(mReceivedData);
    // Each init starts with a fresh, empty receive buffer.
    mReceivedData = CFDataCreateMutable(nullptr, 0);
    NSApp().setDelegate(this);
    // The saved answers hold the user's name, address and telephone number: user-only.
    if (CFBundleRef bundle = CFBundleGetMainBundle())
        if (CFStringRef domain = CFBundleGetIdentifier(bundle))
            standin::cf::SetPreferencesFileMode(domain, 0600);
    // Runs last, after the headers are set up, since the product path is built from the header
    // fields MFGR and PROD.
    loadPrefFields(nullptr);
    return this;
}

CFStringRef VoRegDocument::windowNibName() { return CFSTR("VoRegDocument"); }

void VoRegDocument::makeWindowControllers()
{
    auto controller = std::make_unique<VoWindowController>();
    // A controller that fails to load the nib is dropped here, leaving the document without a
    // window.
    if (controller->initWithWindowNibName(windowNibName(), this))
        addWindowController(std::move(controller));
}

void VoRegDocument::windowControllerDidLoadNib(NSWindowController* controller)
{
    NSDocument::windowControllerDidLoadNib(controller);
}

// Nothing is saved as document data, and loading accepts anything.
CFDataRef VoRegDocument::dataRepresentationOfType(CFStringRef) { return nullptr; }

BOOL VoRegDocument::loadDataRepresentation(CFDataRef, CFStringRef) { return YES; }

CFTypeRef VoRegDocument::valueForKey(CFStringRef)
{
    // The key is ignored: every call builds a new dictionary of all string lists by name.
    CFMutableDictionaryRef lists = NewDictionary();
    for (const auto& [name, list] : VoStringList::allLists()) {
        CFStringRef key = standin::cf::CreateString(name);
        CFDictionarySetValue(lists, key, standin::cocoa::BoxObject(list));
        CFRelease(key);
    }
    return NSAutorelease(lists);
}

BOOL VoRegDocument::setHaveRegistered(BOOL registered)
{
    // Returns the value it replaces.
    const BOOL previous = mHaveRegistered;
    mHaveRegistered = registered;
    return previous;
}

void VoRegDocument::setUpHeaders() {}

void VoRegDocument::loadPrefFields(CFStringRef)
{
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // With MFGR "Maker" and PROD "Tool", the path is "Maker.Tool.Fields".
    CFStringRef productPath = NSString::stringWithFormat(CFSTR("%@.%@.Fields"),
        mHeaderFileFields ? CFDictionaryGetValue(mHeaderFileFields, CFSTR("MFGR")) : nullptr,
        mHeaderFileFields ? CFDictionaryGetValue(mHeaderFileFields, CFSTR("PROD")) : nullptr);
    ReleaseField(mUserProdPrefFields);
    ReleaseField(mUserGlobalPrefFields);
    // The helper's results are only read here, to make the copies below; an empty dictionary
    // stands in when there is none.
    mUserProdPrefFields = insureDictionaryInDefaultsByPath(defaults, productPath);
    mUserGlobalPrefFields = insureDictionaryInDefaultsByPath(defaults, CFSTR("Global.Fields"));
    // Owned here; the defaults' copies stay as they are.
    mUserProdPrefFields = mUserProdPrefFields ? CFDictionaryCreateMutableCopy(nullptr, 0, mUserProdPrefFields) : NewDictionary();
    mUserGlobalPrefFields =
        mUserGlobalPrefFields ? CFDictionaryCreateMutableCopy(nullptr, 0, mUserGlobalPrefFields) : NewDictionary();
    NSBundle* bundle = NSBundle::mainBundle();
    CFStringRef overridesPath = bundle ? bundle->pathForResource(CFSTR("PrefOverrides"), CFSTR("plist")) : nullptr;
    // Entries in the bundle's PrefOverrides.plist win over saved answers in both dictionaries.
    if (CFDictionaryRef overrides = overridesPath ? NSDictionary::dictionaryWithContentsOfFile(overridesPath) : nullptr) {
        CopyEntries(overrides, mUserProdPrefFields);
        CopyEntries(overrides, mUserGlobalPrefFields);
    }
}

CFTypeRef VoRegDocument::valForTag(CFStringRef tag)
{
    if (!tag)
        return nullptr;
    // A product answer hides a global one under the same tag.
    CFTypeRef value = mUserProdPrefFields ? CFDictionaryGetValue(mUserProdPrefFields, tag) : nullptr;
    if (!value && mUserGlobalPrefFields)
        value = CFDictionaryGetValue(mUserGlobalPrefFields, tag);
    return IsAnswerValue(value) ? value : nullptr;
}

void VoRegDocument::performClosingCleanup()
{
    // Ending editing first commits any text still being typed into the model before its answers
    // are read.
    for (const auto& controller : windowControllers())
        if (NSWindow* window = controller->cocoaWindow())
            window->endEditingFor(nullptr);
    CFTypeRef current = myModel ? myModel->valueForKey(CFSTR("answers")) : nullptr;
    CFDictionaryRef answers =
        current && CFGetTypeID(current) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(current) : nullptr;
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();

    CFDictionaryRef storedGlobal = defaults.dictionaryForKey(CFSTR("Global"));
    // Global is read and copied so its other keys survive. The product dictionary starts empty, so
    // it replaces whatever was stored under the maker's name.
    CFMutableDictionaryRef global = storedGlobal ? CFDictionaryCreateMutableCopy(nullptr, 0, storedGlobal) : NewDictionary();
    CFMutableDictionaryRef product = NewDictionary();
    CFStringRef maker = StringOrNull(mHeaderFileFields ? CFDictionaryGetValue(mHeaderFileFields, CFSTR("MFGR")) : nullptr);
    CFStringRef productPath = NSString::stringWithFormat(CFSTR("%@.%@"),
        mHeaderFileFields ? CFDictionaryGetValue(mHeaderFileFields, CFSTR("PROD")) : nullptr, CFSTR("Fields"));
    // The answers go under "<PROD>.Fields" in the dictionary stored under the maker's name,
    // mirroring the MFGR.PROD.Fields path that loadPrefFields reads.
    CopyEntries(answers, insureDictionaryInDictionaryByPath(product, productPath));
    // Without a maker the product answers are not stored, and the failure is logged below.
    BOOL saved = maker ? defaults.setObject(product, maker) : NO;
    CopyEntries(answers, insureDictionaryInDictionaryByName(global, CFSTR("Fields")));
    // The write comes before the &&, so it still happens when the product write has failed.
    saved = defaults.setObject(global, CFSTR("Global")) && saved;
    saved = defaults.synchronize() && saved;
    CFRelease(product);
    CFRelease(global);
    if (!saved)
        NSLog(CFSTR("The registration answers of this run could not be saved; the preferences file is left as it was"));
}

void VoRegDocument::mergeCmdLineFields(CFStringRef variable, CFMutableDictionaryRef fields)
{
    if (!variable || !fields)
        return;
    // The environment variable named by variable holds pieces separated by "/".
    const char* text = std::getenv(standin::cf::ToUtf8(variable).c_str());
    if (!text)
        return;
    CFStringRef value = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    if (!value)
        return;
    CFArrayRef pieces = CFStringCreateArrayBySeparatingStrings(nullptr, value, CFSTR("/"));
    for (CFIndex i = 0; i < CFArrayGetCount(pieces); ++i) {
        auto piece = static_cast<CFStringRef>(CFArrayGetValueAtIndex(pieces, i));
        // Each piece must be a four-character code, "=", and at least one more character.
        // "/PRNM=Tool/CODE=12" sets PRNM to Tool and CODE to 12, and its empty first piece is
        // skipped.
        if (CFStringGetLength(piece) <= 5 || CFStringGetCharacterAtIndex(piece, 4) != '=')
            continue;
        CFStringRef code = CFStringCreateWithSubstring(nullptr, piece, CFRangeMake(0, 4));
        CFStringRef field = CFStringCreateWithSubstring(nullptr, piece, CFRangeMake(5, CFStringGetLength(piece) - 5));
        // A later piece with the same code overwrites an earlier one.
        CFDictionarySetValue(fields, code, field);
        CFRelease(code);
        CFRelease(field);
    }
    CFRelease(pieces);
    CFRelease(value);
}


NSObject::ObjectOutletSetter VoRegDocument::objectOutletNamed(std::string_view name)
{
    // Outlets from the nib are matched by name; an object of the wrong type leaves the progress
    // fields null, and unknown names go to the base.
    if (name == "myModel")
        return [this](NSObject* object) { myModel = object; };
    if (name == "mProgressBox")
        return [this](NSObject* object) {
            // The box is hidden on connection as well, since init hides it only when it is already
            // set.
            mProgressBox = dynamic_cast<NSBox*>(object);
            if (mProgressBox)
                mProgressBox->setHidden(YES);
        };
    if (name == "mProgressBar")
        return [this](NSObject* object) { mProgressBar = dynamic_cast<NSProgressIndicator*>(object); };
    return NSDocument::objectOutletNamed(name);
}
