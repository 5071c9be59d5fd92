#pragma once
// Scripting: the host hands a script event or a property access to the provider declared for it,
// with the request's data (parameters, get or set, the response).

#include "standin/pagelayout/object_model.h"

#include <optional>

using ScriptID = uint32;
inline constexpr ErrorCode kScriptEventNotSupported = 0x2E05;
inline constexpr ErrorCode kScriptParameterMissing = 0x2E06;

// One value of a request: text here.
class ScriptData {
public:
    ScriptData() = default;
    explicit ScriptData(const PMString& text) : m_text(text) { }
    // kFailure when the value holds no text.
    ErrorCode GetPMString(PMString& text) const;
    void SetPMString(const PMString& text) { m_text = text; }
    const std::optional<PMString>& Text() const { return m_text; }

private:
    std::optional<PMString> m_text;
};

class IScript : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0E6 };
};

class IScriptRequestData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0E7 };
    // kScriptParameterMissing when the request has no such parameter.
    virtual ErrorCode ExtractRequestData(ScriptID parameter, ScriptData& data) = 0;
    virtual bool16 IsPropertyGet() const = 0;
    virtual bool16 IsPropertyPut() const = 0;
    virtual ErrorCode AppendReturnData(IScript* script, ScriptID id, const ScriptData& data) = 0;
};

class IScriptProvider : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0E8 };
    virtual ErrorCode HandleEvent(ScriptID eventID, IScriptRequestData* data, IScript* script) = 0;
    virtual ErrorCode AccessProperty(ScriptID propertyID, IScriptRequestData* data, IScript* script) = 0;
};

// Base of a plug-in's provider: supports nothing.
class CScriptProvider : public CPMUnknown<IScriptProvider> {
public:
    using CPMUnknown::CPMUnknown;
    ErrorCode HandleEvent(ScriptID, IScriptRequestData*, IScript*) override { return kScriptEventNotSupported; }
    ErrorCode AccessProperty(ScriptID, IScriptRequestData*, IScript*) override { return kScriptEventNotSupported; }
};
