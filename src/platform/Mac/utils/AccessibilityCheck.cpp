/*
 * Checks at start-up that access for assistive devices is on; when it is off, opens the Universal
 * Access pane, posts a one-at-a-time alert and reports -1.
 */
#include "AccessibilityCheck.h"

#include "CorvantCocoaUtils.h"
#include "FBAAlert.h"
#include "QvxMacUtils.h"

#include <standin/ax.h>

namespace trl {

int VerifyAccessibilityAPIEnabled()
{
    if (AXAPIEnabled())
        return 0;
    PPx::FSObject pane = qvx::UnivAccessPrefPane();
    if (!pane.Exists())
        PPx::ThrowNilCFReference();
    PPx::CFString path = pane.GetPath();
    OpenFileWithCocoa(path.UseRef());
    AccessibilityOffFBAAlert alert;
    alert.notifyUser();
    return -1;
}

int VerifyConfiguration()
{
    return VerifyAccessibilityAPIEnabled();
}

}
