// The standard alerts: recorded, answered by the next scripted button.
#include "host_ui_state.h"

#include "standin/cf.h"
#include "standin/pagelayout/alerts.h"

namespace standin::pagelayout {

namespace {

// The first string table of the loaded plug-ins that knows the key.
std::string Translate(const PMString& message)
{
    if (!message.IsTranslatable())
        return message.Text();
    CFStringRef key = standin::cf::CreateStringUtf8(message.Text());
    std::string text = message.Text();
    for (const auto& path : TheHostUI().stringBundles) {
        CFStringRef posix = standin::cf::CreateStringUtf8(path);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, posix, kCFURLPOSIXPathStyle, true);
        CFRelease(posix);
        CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
        if (url)
            CFRelease(url);
        CFStringRef value = bundle ? CFBundleCopyLocalizedString(bundle, key, key, nullptr) : nullptr;
        if (bundle)
            CFRelease(bundle);
        const bool found = value && CFStringCompare(value, key, 0) != kCFCompareEqualTo;
        if (found)
            text = standin::cf::ToUtf8(value);
        if (value)
            CFRelease(value);
        if (found)
            break;
    }
    CFRelease(key);
    return text;
}

int16 Show(std::string kind, const PMString& message, std::vector<std::string> buttons, int16 defaultButton)
{
    HostUIState& ui = TheHostUI();
    int16 answer = defaultButton;
    if (!ui.alertButtons.empty()) {
        answer = ui.alertButtons.front();
        ui.alertButtons.pop_front();
    }
    ui.alerts.push_back({ std::move(kind), Translate(message), std::move(buttons), defaultButton, answer });
    return answer;
}

}

void HostUI::AddStringsBundle(const std::string& bundlePath) { TheHostUI().stringBundles.push_back(bundlePath); }
void HostUI::QueueAlertButton(int16 button) { TheHostUI().alertButtons.push_back(button); }
std::vector<AlertRecord> HostUI::Alerts() { return TheHostUI().alerts; }

}

int16 CAlert::ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
    const PMString& button3, int16 defaultButton, int16)
{
    std::vector<std::string> buttons;
    for (const PMString* button : { &button1, &button2, &button3 }) {
        if (!button->IsEmpty())
            buttons.push_back(button->Text());
    }
    return standin::pagelayout::Show("modal", message, std::move(buttons), defaultButton);
}

void CAlert::InformationAlert(const PMString& message)
{
    standin::pagelayout::Show("information", message, { "OK" }, 1);
}
