// A pane module for the tests. Its class joins the class table when the module loads; a click on
// its button writes "pressed N" into its text field; its information dictionary may make
// shouldUnselect answer otherwise ("ProbeUnselectReply") or a method throw ("ProbeThrowsIn").

#include <standin/cocoa.h>

#include <stdexcept>
#include <string>

namespace {

std::string InfoText(NSBundle* bundle, CFStringRef key)
{
    CFTypeRef value = bundle ? bundle->objectForInfoDictionaryKey(key) : nullptr;
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? standin::cf::ToUtf8(static_cast<CFStringRef>(value))
                                                              : std::string();
}

}

class ProbePane : public NSPreferencePane {
public:
    void didSelect() override { throwIfAsked("didSelect"); }
    NSPreferencePaneUnselectReply shouldUnselect() override
    {
        const std::string reply = InfoText(bundle(), CFSTR("ProbeUnselectReply"));
        return reply == "later" ? NSUnselectLater : reply == "cancel" ? NSUnselectCancel : NSUnselectNow;
    }

    OutletSetter outletNamed(std::string_view name) override
    {
        if (name == "button")
            return [this](NSView* view) { mButton = dynamic_cast<NSButton*>(view); };
        if (name == "text")
            return [this](NSView* view) { mText = dynamic_cast<NSTextField*>(view); };
        return {};
    }
    Action actionNamed(std::string_view name) override
    {
        if (name == "press:")
            return [this](NSObject* sender) { press(sender); };
        return {};
    }

private:
    void throwIfAsked(const char* method)
    {
        if (InfoText(bundle(), CFSTR("ProbeThrowsIn")) == method)
            throw std::runtime_error(std::string("probe threw in ") + method);
    }
    void press(NSObject* sender)
    {
        ++mPresses;
        if (mText && sender == mButton) {
            CFStringRef text = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("pressed &%d"), mPresses);
            mText->setTitleWithMnemonic(text);
            CFRelease(text);
        }
    }

    NSButton* mButton = nullptr;
    NSTextField* mText = nullptr;
    int mPresses = 0;
};

NS_REGISTER_CLASS(ProbePane);
