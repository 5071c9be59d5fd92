#pragma once
// The registration form's document: the header fields, the saved answers in the user defaults,
// the pick lists for the window's pop-ups, and the answers' saving when the application ends.

#include <standin/cocoa.h>
#include <standin/cocoa/property_lists.h>
#include <standin/cocoa/url_loading.h>

#include <memory>

// The document is also the application's delegate (the quit question and the launch check) and
// the delegate of the submission's connection.
class VoRegDocument : public NSDocument, public NSApplicationDelegate, public NSURLConnectionDelegate {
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
    // Submission.
    // Opens the product page in the user's browser.
    void setThanksContent();
    // Starts the web-service submission; `host` and `port` are not used. Answers mHaveRegistered.
    BOOL sendRegistration(CFDictionaryRef answers, CFArrayRef order, CFStringRef host, SInt32 port);
    BOOL sendRegistrationViaXmlRpc(CFDictionaryRef answers, CFArrayRef order);
    // The XML-RPC endpoint (autoreleased); reads the endpoint files synchronously.
    CFStringRef getRedirect();
    void connectionDidReceiveResponse(NSURLConnection* connection, const NSHTTPURLResponse& response) override;
    void connectionDidReceiveData(NSURLConnection* connection, CFDataRef data) override;
    void connectionDidFailWithError(NSURLConnection* connection, const NSError& error) override;
    void connectionDidFinishLoading(NSURLConnection* connection) override;
    void finishRegistration(BOOL success, SInt32 code, CFStringRef message);
    // Hands the message to the user's e-mail program; NO when it could not be opened.
    BOOL sendRegistrationViaUserEMail(CFDictionaryRef answers, CFArrayRef order, CFStringRef address);
    CFStringRef dictionaryToString(CFDictionaryRef answers, CFArrayRef order, CFStringRef delimiter) const;
    CFStringRef escapeURL(CFStringRef string) const;
    // Whether a web-service request is running (ours: a second submit waits for its end).
    bool isSubmitting() const { return mConnection != nullptr; }

    // Reminders and the launch check.
    NSApplicationTerminateReply applicationShouldTerminate(NSApplication* application) override;
    void applicationWillTerminate(CFTypeRef notification) override;
    void cancelRegistration(NSObject* sender);
    void cancelRegistrationWithoutDialog(NSObject* sender);
    void scheduleReminder(SInt32 days);
    // Owned by the caller.
    CFMutableDictionaryRef createStartupDictionary(CFStringRef path, SInt32 days, CFStringRef extraKey,
        CFTypeRef extraValue) const;
    virtual BOOL shouldWeRun();
    void neverRegister();
    CFStringRef pathForPrefFolder(CFStringRef fileName) const;

    ObjectOutletSetter objectOutletNamed(std::string_view name) override;
    Action actionNamed(std::string_view name) override;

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

private:
    // The document, header fields with the answers over them, and the header codes followed by
    // the answers' order (both autoreleased).
    CFDictionaryRef submittedFields(CFDictionaryRef answers) const;
    CFArrayRef submittedOrder(CFArrayRef order) const;
    SInt32 numReminds() const;
    CFStringRef bundlePath() const;

    std::unique_ptr<NSURLConnection> mConnection;
};
