/*
 * Keeps the table that maps notification messages to dispatchers; registering a message again
 * replaces its dispatcher.
 */
#include "databrowser/DBxItemNotification.h"

namespace DBx {

std::map<UInt32, ItemNotificationDispatcher>& notificationTable()
{
    // Built on first use.
    static std::map<UInt32, ItemNotificationDispatcher> table;
    return table;
}

}

void RegisterDataBrowserItemNotificationDispatcher(UInt32 message, const DBx::ItemNotificationDispatcher& dispatcher)
{
    DBx::notificationTable()[message] = dispatcher;
}
