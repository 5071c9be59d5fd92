// The standard alerts: recorded, answered by the next scripted button.
#include "host_ui_state.h"

#include "standin/cf.h"
#include "standin/pagelayout/alerts.h"

#include <filesystem>
#include <optional>

namespace standin::pagelayout {

namespace {

namespace fs = std::filesystem;

// The names of a bundle's string tables (every "<name>.strings" of its language folders).
std::vector<std::string> TableNames(const std::string& bundlePath)
{
    std::vector<std::string> names;
    std::error_code error;
    // Only the .lproj folders under Contents/Resources are scanned. For example,
    // en.lproj/Alerts.strings gives "Alerts", and a table present in several languages is listed
    // once per folder. A missing folder or a read error ends the scan through `error`, leaving a
    // shorter or empty list.
    for (const auto& folder : fs::directory_iterator(fs::path(bundlePath) / "Contents/Resources", error)) {
        if (folder.path().extension() != ".lproj")
            continue;
        for (const auto& file : fs::directory_iterator(folder.path(), error)) {
            if (file.path().extension() == ".strings")
                names.push_back(file.path().stem().string());
        }
    }
    return names;
}

std::optional<std::string> Lookup(const std::string& bundlePath, CFStringRef key)
{
    CFURLRef url = standin::cf::CreateFileURL(bundlePath, true);
    CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
    // The URL is released as soon as the bundle has been built from it.
    if (url)
        CFRelease(url);
    std::optional<std::string> text;
    for (const auto& name : bundle ? TableNames(bundlePath) : std::vector<std::string>()) {
        CFStringRef table = standin::cf::CreateStringUtf8(name);
        // The key itself is passed as the default value, so an answer equal to the key means the
        // table does not know it.
        CFStringRef value = CFBundleCopyLocalizedString(bundle, key, key, table);
        CFRelease(table);
        if (value && CFStringCompare(value, key, 0) != kCFCompareEqualTo)
            text = standin::cf::ToUtf8(value);
        if (value)
            CFRelease(value);
        // The first table that translates the key wins, and the rest are not asked.
        if (text)
            break;
    }
    if (bundle)
        CFRelease(bundle);
    return text;
}

// The first string table of the loaded plug-ins that knows the key.
std::string Translate(const PMString& message)
{
    // Text marked as not translatable is shown exactly as given.
    if (!message.IsTranslatable())
        return message.Text();
    CFStringRef key = standin::cf::CreateStringUtf8(message.Text());
    std::optional<std::string> text;
    // Bundles are searched in the order they were added. When none knows the key, the original
    // text is used.
    for (const auto& path : TheHostUI().stringBundles) {
        if ((text = Lookup(path, key)))
            break;
    }
    CFRelease(key);
    return text.value_or(message.Text());
}

int16 Show(std::string kind, const PMString& message, std::vector<std::string> buttons, int16 defaultButton)
{
    HostUIState& ui = TheHostUI();
    int16 answer = defaultButton;
    // Scripted answers are used first in, first out. With none queued, the alert answers its
    // default button.
    if (!ui.alertButtons.empty()) {
        answer = ui.alertButtons.front();
        ui.alertButtons.pop_front();
    }
    // Every alert is recorded with its translated text, buttons, default and answer, whichever way
    // it was answered.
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
    // Empty labels are dropped, so "OK", "" and "Cancel" give two buttons, while `defaultButton`
    // is passed on unchanged. The last argument is ignored.
    for (const PMString* button : { &button1, &button2, &button3 }) {
        if (!button->IsEmpty())
            buttons.push_back(button->Text());
    }
    return standin::pagelayout::Show("modal", message, std::move(buttons), defaultButton);
}

void CAlert::InformationAlert(const PMString& message)
{
    // Still takes a queued answer when there is one, though its return value is discarded.
    standin::pagelayout::Show("information", message, { "OK" }, 1);
}
