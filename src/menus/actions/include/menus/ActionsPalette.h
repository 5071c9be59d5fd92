#pragma once
// Offers the image editor's recorded actions as commands: one nested command set per action set
// and one "Action" command per action. Only the names are taken from the palette file.

#include "BytesBubble.h"
#include "generated/CommandSet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Trelvo {

enum SupportedAppId : std::int32_t {
    kPhotoshopCS2 = 0,
    kNoSupportedApp = 1,
    kIllustratorCS2 = 2,
};

class Actions {
public:
    // A new reader owned by the caller, by application name.
    static Actions* createFor(const std::wstring& applicationName);

    virtual ~Actions() = default;
    // 0 when every action set was read, -1 otherwise; a file that cannot be loaded leaves the set as it was.
    virtual int parse(CommandSet::c_CommandSet& set);
    virtual int parseAndAddTo(CommandSet::c_CommandSet& set);
    virtual int loadActionsFile() = 0;
    virtual int parseWithoutLoading(CommandSet::c_CommandSet& set) = 0;
    virtual void logUnkownElement(const std::wstring& message) const;

    void genCmd(const std::wstring& setName, const std::wstring& actionName, CommandSet::c_CommandType& command) const;
    void genActionsCmdSet(const std::vector<CommandSet::c_CommandSet>& sets, CommandSet::c_CommandSet& set) const;
    void genCmdSet(const std::wstring& name, const std::vector<CommandSet::c_CommandType>& commands,
        CommandSet::c_CommandSet& set) const;

    // The palette file's bytes, as loaded.
    void setBytes(const std::vector<std::uint8_t>& bytes) { mBytes = qvx::BytesBubble(bytes.data(), bytes.size()); }

protected:
    int loadActionsFile(SupportedAppId host);

    std::wstring mCurrentAction;
    qvx::BytesBubble mBytes;
};

class PSCS2Actions : public Actions {
public:
    int loadActionsFile() override { return Actions::loadActionsFile(kPhotoshopCS2); }
    int parseWithoutLoading(CommandSet::c_CommandSet& set) override;
    void logUnkownElement(const std::wstring& message) const override;
};

// The drawing application keeps no palette that can be read.
class ILCS2Actions : public Actions {
public:
    int parse(CommandSet::c_CommandSet&) override { return -1; }
    int loadActionsFile() override { return -1; }
    int parseWithoutLoading(CommandSet::c_CommandSet&) override { return -1; }
};

class UnknownActions : public ILCS2Actions {
};

// The identifier of an action's command: the CRC-32 of its Action text.
std::uint32_t ActionTextCRC(const std::wstring& text);

}
