#pragma once
// The answers model of the form window: every control is bound to a four-character field code
// of it. Answers are read from the saved ones on first use and kept for the life of the process.

#include <standin/cocoa.h>

class VoRegDocument;

// Field code to answer (the current answers).
extern CFMutableDictionaryRef myCurrentAnswers;
// The codes in the order they were first read.
extern CFMutableArrayRef myAnswerOrder;

class RegModel : public NSObject {
public:
    ~RegModel() override;
    RegModel* init() override;

    CFTypeRef valueForKey(CFStringRef key) override;
    void setValue(CFTypeRef value, CFStringRef key) override;
    CFTypeRef valueForUndefinedKey(CFStringRef key) override;

    CFMutableDictionaryRef answers() const { return myCurrentAnswers; }
    CFStringRef allAnswers() const { return CFSTR("All answers"); }
    NSTextView* answerArea() const { return myAnswerArea; }
    CFStringRef systemVersion() const;
    // "code:value\t" per entry, in the dictionary's order, without the last character
    // (autoreleased).
    CFStringRef dictionaryToString(CFDictionaryRef dictionary) const;

    void requestNextTab(NSObject* sender);
    BOOL isCurrentTabValid() const { return YES; }
    BOOL isWelcomeTabValid() const { return YES; }
    BOOL isDemographicTabValid() const;
    void moveNextTab();
    void showWuse(NSObject* sender) { (void)sender; }
    // Submits the answers by the method the radio group names.
    void doRegister(NSObject* sender);

    NSMatrix* regGroup() const { return myRegGroup; }
    NSTabView* tabView() const { return myTabView; }
    VoRegDocument* document() const { return myDoc; }

    ObjectOutletSetter objectOutletNamed(std::string_view name) override;
    Action actionNamed(std::string_view name) override;

private:
    NSTextView* myAnswerArea = nullptr;
    VoRegDocument* myDoc = nullptr;
    NSMatrix* myRegGroup = nullptr;
    CFStringRef mySystemInfo = nullptr;
    NSTabView* myTabView = nullptr;
    NSView* myWebView = nullptr;
    NSView* wuseMenu = nullptr;
};
