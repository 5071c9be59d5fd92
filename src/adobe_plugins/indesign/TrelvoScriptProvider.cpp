// The plug-in's script event 'eSpk' (show a text) and property 'pRsp' (a fixed answer).
#include "TrelvoID.h"

namespace {

// Four-character script codes: kSpeakTextParameter is the speak event's text parameter.
constexpr ScriptID kSpeakEvent = 'eSpk';
constexpr ScriptID kSpeakTextParameter = 'pSed';
constexpr ScriptID kResponseProperty = 'pRsp';

class TrelvoScriptProvider : public CScriptProvider {
public:
    using CScriptProvider::CScriptProvider;
    // Only the speak event is handled here; every other event goes to the base provider.
    ErrorCode HandleEvent(ScriptID eventID, IScriptRequestData* data, IScript* script) override
    {
        if (eventID == kSpeakEvent)
            return Speak(data, script);
        return CScriptProvider::HandleEvent(eventID, data, script);
    }
    // Only the response property is answered here; other properties go to the base provider.
    ErrorCode AccessProperty(ScriptID propertyID, IScriptRequestData* data, IScript* script) override
    {
        if (propertyID == kResponseProperty)
            return AccessResponse(data, script);
        return CScriptProvider::AccessProperty(propertyID, data, script);
    }

private:
    // Reads the text parameter and shows it in an information alert. A missing parameter or a
    // value that is not text returns that error code and shows nothing.
    ErrorCode Speak(IScriptRequestData* data, IScript*)
    {
        ScriptData parameter;
        ErrorCode status = data->ExtractRequestData(kSpeakTextParameter, parameter);
        if (status != kSuccess)
            return status;
        PMString text;
        status = parameter.GetPMString(text);
        if (status == kSuccess) {
            // Marked untranslatable so the alert shows the script's text as given.
            text.SetTranslatable(false);
            CAlert::InformationAlert(text);
        }
        return status;
    }

    // Answers reads of the property with the same fixed text every time; any other access returns
    // kFailure.
    ErrorCode AccessResponse(IScriptRequestData* data, IScript* script)
    {
        if (!data->IsPropertyGet())
            return kFailure;
        PMString response("Hello back to you");
        response.SetTranslatable(false);
        data->AppendReturnData(script, kResponseProperty, ScriptData(response));
        return kSuccess;
    }
};

}

CREATE_PMINTERFACE(TrelvoScriptProvider, kTrelvoScriptProviderImpl)
