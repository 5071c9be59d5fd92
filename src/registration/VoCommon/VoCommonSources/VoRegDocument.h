#pragma once
// The registration form's document: the header fields, the saved answers in the user defaults,
// the pick lists for the window's pop-ups, and the answers' saving when the application ends.

#include <standin/cocoa.h>
#include <standin/cocoa/property_lists.h>

class VoRegDocument : public NSDocument, public NSApplicationDelegate {
public:
    // Once per process, before the first document: the pick lists and the form's view and
    // formatter classes.
    static void initialize();

    ~VoRegDocument() override;
    VoRegDocument* init() override;
    CFStringRef windowNibName() override;
    void makeWindowControllers() override;
    void windowControllerDidLoadNib(NSWindowController* controller) override;
    CFDataRef dataRepresentationOfType(CFStringRef type) override;
    BOOL loadDataRepresentation(CFDataRef data, CFStringRef type) override;

    CFMutableDictionaryRef getHeaderFileFields() const { return mHeaderFileFields; }
    // Whatever the key: all pick lists by name (autoreleased dictionary of boxed lists).
    CFTypeRef valueForKey(CFStringRef key) override;
    CFTypeRef lists() { return nullptr; }
    // The previous value.
    BOOL setHaveRegistered(BOOL registered);
    virtual void setUpHeaders();
    // The argument is not read.
    void loadPrefFields(CFStringRef unused);
    // The saved answer of this product, else the global one; null when there is none (or it is
    // not a string, number or Boolean).
    CFTypeRef valForTag(CFStringRef tag);
    void performClosingCleanup();
    // Each "/"-separated piece "CODE=value" of the environment variable sets that header field.
    void mergeCmdLineFields(CFStringRef variable, CFMutableDictionaryRef fields);
    // The launch check; until the reminders exist it always lets the form run.
    virtual BOOL shouldWeRun();

    void applicationWillTerminate(CFTypeRef notification) override;
    ObjectOutletSetter objectOutletNamed(std::string_view name) override;

    NSObject* model() const { return myModel; }

protected:
    CFMutableDictionaryRef myAnswers = nullptr;
    NSObject* myModel = nullptr; // the window's RegModel, made by its nib
    CFMutableDictionaryRef mUserGlobalPrefFields = nullptr;
    CFMutableDictionaryRef mUserProdPrefFields = nullptr;
    CFStringRef mRegAppTitle = nullptr;
    NSBox* mProgressBox = nullptr;
    NSProgressIndicator* mProgressBar = nullptr;
    CFMutableDictionaryRef mPrefFileFields = nullptr;
    CFMutableDictionaryRef mHeaderFileFields = nullptr;
    CFArrayRef mHeaderTags = nullptr;
    CFArrayRef mHeaderVals = nullptr;
    CFNumberRef mNumReminds = nullptr;
    BOOL mHaveRegistered = NO;
    BOOL mRegHasFinished = NO;
    BOOL mQuitWithoutDialog = NO;
    CFMutableDataRef mReceivedData = nullptr;
};
