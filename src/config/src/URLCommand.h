#pragma once
// The command of a slot that holds a URL: named after it, stored as its text, and run by
// running the script it names or opening it.

#include "menus/orbimenuCmd.h"
#include "standin/ppx.h"

class URLCommand : public orbimenuCmd::CommandProxy {
public:
    // Keeps a retained copy.
    explicit URLCommand(CFURLRef url);

    // Launch Services' display name, else the last path component without its extension; a null
    // URL throws 'cfnr'.
    PPx::CFString Name() const override;
    // 0: the name; otherwise the POSIX path.
    PPx::CFString Tooltip(UInt16 index) const override;
    void AssignTo(MenuXML::c_MenuItemType* item) const override;
    // A "script" URL runs its text, a ".scpt" file runs that file, anything else is opened.
    void DoCmdAction(const MenuXML::c_TargetAppType& target, Trelvo::Hudlet* window) const override;
    std::unique_ptr<orbimenu::ImageToken> GetIconImage(const PPx::CFString& setName,
        orbimenuCmd::IconState state) const override;

private:
    PPx::CFURL mURL;
};

// Starts the script runner with the arguments (never through a shell) and waits for it to end.
void RunScriptRunner(const std::vector<std::string>& arguments);
