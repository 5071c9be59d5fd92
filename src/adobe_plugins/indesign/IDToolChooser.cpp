/*
 * Activates tools of the host's tool box, either by a decimal index string or by action ID,
 * reports the active tool's action ID, and readies the workspace stroke/fill proxy before a stroke
 * command. The class holds no state: instance() hands out one shared object, and every method
 * fetches IToolBoxUtilities afresh and returns early when it is absent. choose reports 0 or 1
 * through activate, while chooseWithActionID passes the host's own ErrorCode back on a match.
 */
#include "IDToolChooser.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace qvx {

namespace {

// The decimal value of the text; text that holds no number is 0, and values beyond 32 bits saturate.
std::int32_t DecimalValue(const PMString& text)
{
    // Example: "3" gives 3, and "-1" gives -1, which choose rejects. "abc" gives 0, the first
    // tool. "99999999999" saturates to INT32_MAX and then fails choose's range check.
    const long long value = std::strtoll(text.GrabCString(), nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(value);
}

// Position handed to QueryNthTool when the apply tool has to be replaced.
constexpr std::int32_t kStrokeApplyToolIndex = 19;
const char* const kApplyNoneToolName = "ApplyNone";

}

IDToolChooser& IDToolChooser::instance()
{
    static IDToolChooser chooser;
    return chooser;
}

int IDToolChooser::activate(IToolBoxUtilities& utils, IToolInfo* tool)
{
    return utils.SetActiveTool(tool, kToolBoxBoss) == kSuccess ? 0 : 1;
}

int IDToolChooser::choose(const PMString& decimalIndex)
{
    const std::int32_t index = DecimalValue(decimalIndex);
    Utils<IToolBoxUtilities> utils;
    if (!utils)
        return 1;
    if (index < 0 || index >= utils->GetNumTools())
        return 1;
    InterfacePtr<IToolInfo> tool(utils->QueryNthTool(index));
    if (!tool)
        return 1;
    return activate(*utils.get(), tool);
}

int IDToolChooser::chooseWithActionID(std::uint32_t actionID)
{
    Utils<IToolBoxUtilities> utils;
    if (!utils)
        return 1;
    const std::int32_t count = utils->GetNumTools();
    // The first tool whose action ID matches wins; when no tool matches, the result is 1.
    for (std::int32_t i = 0; i < count; ++i) {
        InterfacePtr<IToolInfo> tool(utils->QueryNthTool(i));
        if (tool && tool->GetToolActionID() == ActionID(actionID))
            return utils->SetActiveTool(tool, kToolBoxBoss);
    }
    return 1;
}

std::uint32_t IDToolChooser::activeToolActionID(ClassID toolBox)
{
    Utils<IToolBoxUtilities> utils;
    if (!utils)
        return 0;
    InterfacePtr<IToolInfo> tool(utils->QueryActiveTool(toolBox));
    return tool ? tool->GetToolActionID().Get() : 0;
}

int IDToolChooser::prepareStrokeFillPrefForStrokeCommand()
{
    InterfacePtr<ISession> session(QueryHostSession());
    if (!session)
        return 1;
    InterfacePtr<IPMUnknown> workspace(session->QueryWorkspace());
    InterfacePtr<IStrokeFillProxyData> data(workspace.get(), IStrokeFillProxyData::kDefaultIID);
    if (!data)
        return 1;
    if (data->IsFirstStateSet())
        data->SetFirstState(false);
    Utils<IToolBoxUtilities> utils;
    if (!utils)
        return 0;
    InterfacePtr<IToolInfo> applyTool(utils->QueryActiveTool(kApplyToolBoss));
    // A live apply tool with any other name is kept. Only a missing apply tool, or the one named
    // ApplyNone, is replaced, and the result of SetActiveTool is ignored.
    if (applyTool && !(applyTool->GetToolName() == PMString(kApplyNoneToolName)))
        return 0;
    InterfacePtr<IToolInfo> strokeTool(utils->QueryNthTool(kStrokeApplyToolIndex));
    if (strokeTool)
        utils->SetActiveTool(strokeTool, kToolBoxBoss);
    return 0;
}

}
