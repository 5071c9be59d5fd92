/*
 * Serves the form window as its key-value model. valueForKey and setValue keep every answer in the
 * process-wide myCurrentAnswers dictionary, and myAnswerOrder records the order in which codes
 * were first read. The first read of a field code takes the document's saved value or "", so a
 * later submission carries every code the form showed, in that order. requestNextTab validates the
 * current page before advancing, and doRegister submits through the document, which is the
 * application delegate. Outlets and actions are looked up by name.
 */
#include "RegModel.h"

#include <VoRegDocument.h>
#include <VoRegistrationAddresses.h>

#include <vector>

CFMutableDictionaryRef myCurrentAnswers = nullptr;
CFMutableArrayRef myAnswerOrder = nullptr;

NS_REGISTER_CLASS(RegModel);

namespace {

// The delay is in seconds, applied before focus moves to the new page.
constexpr double kFocusDelay = 0.5;

struct RequiredField {
    CFStringRef code;
    CFStringRef label;
};

// These fields must be filled before leaving the "Demo" page. They are checked in this order, and
// the first missing one's label goes into the alert.
const RequiredField kDemographicFields[] = {
    { CFSTR("FNAM"), CFSTR("First Name") },
    { CFSTR("LNAM"), CFSTR("Last Name") },
    { CFSTR("ADD1"), CFSTR("Address") },
    { CFSTR("CITY"), CFSTR("City") },
    { CFSTR("STAT"), CFSTR("State") },
    { CFSTR("ZIPC"), CFSTR("ZIP/Postal Code") },
    { CFSTR("EMAL"), CFSTR("Email Address") },
    { CFSTR("NOFY"), CFSTR("Notification Preferences") },
};

// Cocoa's boolValue: a number or Boolean as itself; a string by its first character after
// white space ("Y", "y", "T", "t" or a digit 1-9).
bool BoolValue(CFTypeRef value)
{
    if (!value)
        return false;
    // Values that are not strings go to NSNumber's boolValue.
    if (CFGetTypeID(value) != CFStringGetTypeID())
        return NSNumber::boolValue(value) == YES;
    auto text = static_cast<CFStringRef>(value);
    // For example, "  yes" skips the two spaces and returns true at 'y', while "0", "No" and ""
    // give false.
    for (CFIndex i = 0; i < CFStringGetLength(text); ++i) {
        const UniChar c = CFStringGetCharacterAtIndex(text, i);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

bool IsMissing(CFTypeRef answer)
{
    if (!answer)
        return true;
    // A value that is not a string, such as a number, counts as answered. A string counts as
    // missing when it is empty or starts with "Select One".
    if (CFGetTypeID(answer) != CFStringGetTypeID())
        return false;
    auto text = static_cast<CFStringRef>(answer);
    return CFStringGetLength(text) == 0 || CFStringHasPrefix(text, CFSTR("Select One"));
}

}

RegModel::~RegModel()
{
    // Only mySystemInfo is released here; the answer globals outlive the model.
    if (mySystemInfo)
        CFRelease(mySystemInfo);
}

RegModel* RegModel::init()
{
    if (!NSObject::init())
        return nullptr;
    // A second init replaces the globals, dropping earlier answers.
    if (myCurrentAnswers)
        CFRelease(myCurrentAnswers);
    if (myAnswerOrder)
        CFRelease(myAnswerOrder);
    myCurrentAnswers = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    myAnswerOrder = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // dynamic_cast gives null when the delegate is not a VoRegDocument, and later steps check
    // myDoc.
    myDoc = dynamic_cast<VoRegDocument*>(NSApp().delegate());
    return this;
}

CFTypeRef RegModel::valueForKey(CFStringRef key)
{
    if (!key)
        return nullptr;
    CFTypeRef own = nullptr;
    // The model's own keys are tried first, then NSObject's; only when both give null is the key
    // treated as a field code.
    if (CFEqual(key, CFSTR("answers")))
        own = answers();
    else if (CFEqual(key, CFSTR("allAnswers")))
        own = allAnswers();
    else if (CFEqual(key, CFSTR("systemVersion")))
        own = systemVersion();
    else if (CFEqual(key, CFSTR("mySystemInfo")))
        own = mySystemInfo;
    else
        own = NSObject::valueForKey(key);
    if (own)
        return own;
    if (!myCurrentAnswers)
        return nullptr;
    if (CFTypeRef current = CFDictionaryGetValue(myCurrentAnswers, key))
        return current;
    // On first read the saved value, or "", is stored and the code appended once to myAnswerOrder.
    // For example, reading "CITY" with nothing saved stores "" and appends CITY, and later reads
    // return that entry.
    CFTypeRef saved = myDoc ? myDoc->valForTag(key) : nullptr;
    if (!saved)
        saved = CFSTR("");
    CFDictionarySetValue(myCurrentAnswers, key, saved);
    CFArrayAppendValue(myAnswerOrder, key);
    return saved;
}

void RegModel::setValue(CFTypeRef value, CFStringRef key)
{
    if (!key || !myCurrentAnswers)
        return;
    // A null value is stored as "". setValue never adds to myAnswerOrder; only valueForKey does.
    CFDictionarySetValue(myCurrentAnswers, key, value ? value : CFSTR(""));
    // YSHW drives OSYS, setting it to the system version string when true and "" when false. The
    // nested call uses OSYS, so it does not recurse further.
    if (CFEqual(key, CFSTR("YSHW")))
        setValue(BoolValue(value) ? systemVersion() : CFSTR(""), CFSTR("OSYS"));
    // The answer area is rewritten with all answers after every change.
    if (myAnswerArea)
        myAnswerArea->setString(dictionaryToString(myCurrentAnswers));
}

CFTypeRef RegModel::valueForUndefinedKey(CFStringRef) { return nullptr; }

CFStringRef RegModel::systemVersion() const { return NSProcessInfo::processInfo().operatingSystemVersionString(); }

CFStringRef RegModel::dictionaryToString(CFDictionaryRef dictionary) const
{
    CFMutableStringRef text = CFStringCreateMutable(nullptr, 0);
    const CFIndex count = dictionary ? CFDictionaryGetCount(dictionary) : 0;
    // Keys and values are fetched in one call, so entry i of each belongs to the same pair.
    std::vector<const void*> keys(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count));
    if (count > 0)
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i)
        CFStringAppend(text, NSString::stringWithFormat(CFSTR("%@:%@\t"), keys[std::size_t(i)], values[std::size_t(i)]));
    // The trailing tab is dropped; for example, {A:1,B:2} gives "A:1\tB:2\t" and then "A:1\tB:2".
    if (CFStringGetLength(text) > 0)
        CFStringDelete(text, CFRangeMake(CFStringGetLength(text) - 1, 1));
    return static_cast<CFStringRef>(NSAutorelease(text));
}

void RegModel::requestNextTab(NSObject*)
{
    if (!myTabView)
        return;
    NSWindow* window = standin::cocoa::CocoaWindowFor(myTabView->window());
    // Ending editing commits the field being typed in, so its value reaches setValue before
    // validation.
    if (window)
        window->endEditingFor(nullptr);
    if (!isCurrentTabValid())
        return;
    NSTabViewItem* selected = myTabView->selectedTabViewItem();
    // With no selected item the identifier is "", which matches neither check.
    CFStringRef page = selected ? selected->identifier() : CFSTR("");
    if (CFEqual(page, CFSTR("Welc")) && !isWelcomeTabValid())
        return;
    if (CFEqual(page, CFSTR("Demo")) && !isDemographicTabValid())
        return;
    myTabView->selectNextTabViewItem(this);
    if (!window)
        return;
    // Focus is first cleared to the window. After kFocusDelay (0.5 s) it moves to the view with
    // tag 1.
    window->makeFirstResponder(window);
    NSView* first = myTabView->viewWithTag(1);
    standin::cocoa::PerformAfterDelay(window, [window, first] { window->makeFirstResponder(first); }, kFocusDelay);
}

BOOL RegModel::isDemographicTabValid() const
{
    for (const auto& field : kDemographicFields) {
        // Without an answers dictionary every field counts as missing, so the first field is
        // reported.
        if (!IsMissing(myCurrentAnswers ? CFDictionaryGetValue(myCurrentAnswers, field.code) : nullptr))
            continue;
        NSBundle* bundle = NSBundle::mainBundle();
        // When the "Validations" table lacks the key, the default is used; for example, a missing
        // EMAL shows "Reqd Field Email Address".
        CFStringRef format = bundle ? bundle->localizedStringForKey(CFSTR("Please enter your %@"), CFSTR("Reqd Field %@"),
                                          CFSTR("Validations"))
                                    : CFSTR("Reqd Field %@");
        // The message format is "%@", so the built text is never itself read as a format.
        NSRunAlertPanel(CFSTR("Required Field"), CFSTR("%@"), nullptr, nullptr, nullptr,
            NSString::stringWithFormat(format, field.label));
        return NO;
    }
    return YES;
}

void RegModel::moveNextTab()
{
    if (myTabView)
        myTabView->selectNextTabViewItem(this);
}

void RegModel::doRegister(NSObject*)
{
    if (!myDoc)
        return;
    // The thanks content is set even when a submission is already running.
    myDoc->setThanksContent();
    // One request at a time: its response buffer serves one submission.
    if (myDoc->isSubmitting())
        return;
    // A selected title of "IP" sends directly. Anything else, including no group, sends through
    // the user's e-mail to the registration mailbox.
    CFStringRef method = myRegGroup ? myRegGroup->titleOfSelectedCell() : nullptr;
    const BOOL done = method && CFEqual(method, CFSTR("IP"))
        ? myDoc->sendRegistration(myCurrentAnswers, myAnswerOrder, nullptr, 0)
        : myDoc->sendRegistrationViaUserEMail(myCurrentAnswers, myAnswerOrder,
              VoRegistrationAddress(VoRegistrationMailboxKey));
    // Only a successful submission advances the tab and marks the user as registered.
    if (done) {
        if (myTabView)
            myTabView->selectNextTabViewItem(this);
        myDoc->setHaveRegistered(YES);
    }
}

NSObject::ObjectOutletSetter RegModel::objectOutletNamed(std::string_view name)
{
    // Names must match exactly. dynamic_cast stores null when the object has another type.
    if (name == "myAnswerArea")
        return [this](NSObject* object) { myAnswerArea = dynamic_cast<NSTextView*>(object); };
    if (name == "myRegGroup")
        return [this](NSObject* object) { myRegGroup = dynamic_cast<NSMatrix*>(object); };
    if (name == "myTabView")
        return [this](NSObject* object) { myTabView = dynamic_cast<NSTabView*>(object); };
    if (name == "myWebView")
        return [this](NSObject* object) { myWebView = dynamic_cast<NSView*>(object); };
    if (name == "wuseMenu")
        return [this](NSObject* object) { wuseMenu = dynamic_cast<NSView*>(object); };
    return NSObject::objectOutletNamed(name);
}

NSObject::Action RegModel::actionNamed(std::string_view name)
{
    // Names of actions that take a sender end in a colon; "moveNextTab" takes none.
    if (name == "requestNextTab:")
        return [this](NSObject* sender) { requestNextTab(sender); };
    if (name == "doRegister:")
        return [this](NSObject* sender) { doRegister(sender); };
    if (name == "moveNextTab")
        return [this](NSObject*) { moveNextTab(); };
    if (name == "showWuse:")
        return [this](NSObject* sender) { showWuse(sender); };
    return NSObject::actionNamed(name);
}
