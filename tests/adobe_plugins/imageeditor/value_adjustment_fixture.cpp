/*
 * Records each bundle path given to Initialize, as UTF-8, before passing it to qvx::SetBundle.
 */
#include "value_adjustment_fixture.h"

#include "QvxMacUtils.h"

std::vector<std::string> gBundlesSet;

void Initialize(CFStringRef pluginBundlePath)
{
    gBundlesSet.push_back(standin::cf::ToUtf8(pluginBundlePath));
    qvx::SetBundle(pluginBundlePath);
}
