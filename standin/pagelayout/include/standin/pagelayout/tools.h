#pragma once
// The tool box, its utilities and the session's workspace data. The Parts give these interfaces by
// number only; each method keeps the host's operation number in its comment, and every call is
// written to the model's effect log as (interface ID, operation, arguments).

#include "standin/pagelayout/object_model.h"
#include "standin/pagelayout/pmstring.h"

inline constexpr ClassID kToolBoxBoss { 0x1D010 };
inline constexpr ClassID kApplyToolBoss { 0x2BC4 };

class IToolInfo : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F030 };
    // operation 8
    virtual PMString GetToolName() const = 0;
    // operation 10
    virtual ActionID GetToolActionID() const = 0;
};

class IToolBoxUtilities : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x19B };
    // operation 3: kSuccess when `tool` became the active tool of `toolBox`.
    virtual ErrorCode SetActiveTool(IToolInfo* tool, ClassID toolBox) = 0;
    // operation 4: the active tool of a tool box, or the tool of a tool class (reference added).
    virtual IToolInfo* QueryActiveTool(ClassID toolClass) const = 0;
    // operation 9
    virtual int32 GetNumTools() const = 0;
    // operation 10: the tool at `index` in the tool box (reference added), null out of range.
    virtual IToolInfo* QueryNthTool(int32 index) const = 0;
};

class IStrokeFillProxyData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x6E21 };
    // operation 3
    virtual bool16 IsFirstStateSet() const = 0;
    // operation 6
    virtual void SetFirstState(bool16 set) = 0;
};

class ISession : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F031 };
    // operation 7: the workspace (reference added), or null.
    virtual IPMUnknown* QueryWorkspace() const = 0;
};

// The session (reference added); null when the host has none.
ISession* QueryHostSession();
