// Script requests handed to the declared providers.
#include "host_ui_state.h"

namespace standin::pagelayout {

namespace {

constexpr ClassID kScriptRequestBoss { 0x7F132 };
constexpr ClassID kScriptBoss { 0x7F133 };

class ScriptImpl final : public CPMUnknown<IScript> {
public:
    using CPMUnknown::CPMUnknown;
};

// One request's data; the request is filled in before the provider sees it.
class ScriptRequestDataImpl final : public CPMUnknown<IScriptRequestData> {
public:
    using CPMUnknown::CPMUnknown;
    ErrorCode ExtractRequestData(ScriptID parameter, ScriptData& data) override
    {
        // The first parameter with a matching ID wins, and it is always handed over as a string.
        for (const auto& [id, text] : parameters) {
            if (id == parameter) {
                data.SetPMString(PMString(text));
                return kSuccess;
            }
        }
        return kScriptParameterMissing;
    }
    // Event requests keep Access::none, so both property tests are false for them.
    bool16 IsPropertyGet() const override { return access == Access::get; }
    bool16 IsPropertyPut() const override { return access == Access::put; }
    ErrorCode AppendReturnData(IScript*, ScriptID, const ScriptData& data) override
    {
        PMString text;
        if (data.GetPMString(text) != kSuccess)
            return kFailure;
        // Responses are appended with no separator. Data that holds no string fails and adds
        // nothing.
        response += text.Text();
        return kSuccess;
    }

    enum class Access { none, get, put };
    Access access = Access::none;
    std::vector<std::pair<ScriptID, std::string>> parameters;
    std::string response;
};

struct Request {
    BossRef data = BossRef(Boss::Create(kScriptRequestBoss));
    BossRef script = BossRef(Boss::Create(kScriptBoss));
    ScriptRequestDataImpl* impl = nullptr;

    Request()
    {
        data->Add<ScriptRequestDataImpl>(IScriptRequestData::kDefaultIID);
        script->Add<ScriptImpl>(IScript::kDefaultIID);
        // The boss keeps the implementation alive, so `impl` is a non-owning pointer that is valid
        // as long as `data`. The reference from the query is released at once.
        impl = static_cast<ScriptRequestDataImpl*>(data->QueryInterface(IScriptRequestData::kDefaultIID));
        impl->Release();
    }
};

IScriptProvider* QueryProvider(ScriptID id, bool event)
{
    for (const auto& provider : TheHostUI().scriptProviders) {
        // Providers are tried in declaration order, and the first one listing the ID handles it.
        const auto& ids = event ? provider.events : provider.properties;
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            return static_cast<IScriptProvider*>(provider.provider->QueryInterface(IScriptProvider::kDefaultIID));
    }
    return nullptr;
}

ErrorCode Run(ScriptID id, bool event, Request& request, std::string description)
{
    InterfacePtr<IScriptProvider> provider(QueryProvider(id, event));
    InterfacePtr<IScript> script(request.script.get());
    // With no provider, the result stays kScriptEventNotSupported, and the attempt is still
    // recorded.
    ErrorCode result = kScriptEventNotSupported;
    if (provider) {
        result = event ? provider->HandleEvent(id, request.impl, script) : provider->AccessProperty(id, request.impl, script);
    }
    // Each run is logged with its description, its result and whatever response text the provider
    // appended.
    TheHostUI().scripts.push_back({ std::move(description), result, request.impl->response });
    return result;
}

}

std::string FourCharText(uint32 code)
{
    std::string text = "'";
    // Bytes are taken from the most significant first, so 0x41424344 gives 'ABCD'.
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((code >> shift) & 0xFF);
    return text + "'";
}

void HostUI::DeclareScriptProvider(IPMUnknown* provider, const std::vector<ScriptID>& events,
    const std::vector<ScriptID>& properties)
{
    InterfacePtr<IBossIdentity> boss(provider);
    // forget() hands the queried reference to the BossRef, which keeps the provider's boss alive
    // in the list.
    TheHostUI().scriptProviders.push_back({ BossRef(static_cast<Boss*>(boss.forget())), events, properties });
}

ErrorCode HostUI::ScriptEvent(ScriptID event, const std::vector<std::pair<ScriptID, std::string>>& parameters)
{
    Request request;
    request.impl->parameters = parameters;
    return Run(event, true, request, "event " + FourCharText(event));
}

ErrorCode HostUI::ScriptProperty(ScriptID property, bool get, const std::string& value)
{
    Request request;
    request.impl->access = get ? ScriptRequestDataImpl::Access::get : ScriptRequestDataImpl::Access::put;
    // A set passes its value as a parameter under the property's own ID, which is where the
    // provider extracts it.
    if (!get)
        request.impl->parameters.push_back({ property, value });
    return Run(property, false, request, (get ? "get " : "set ") + FourCharText(property));
}

std::vector<ScriptRecord> HostUI::Scripts() { return TheHostUI().scripts; }

}

ErrorCode ScriptData::GetPMString(PMString& text) const
{
    // Fails when no text is held, and `text` is left unchanged.
    if (!m_text)
        return kFailure;
    text = *m_text;
    return kSuccess;
}
