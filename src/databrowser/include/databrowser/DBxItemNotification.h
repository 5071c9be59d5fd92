#pragma once
// Row notifications: a row receives number N by deriving from SpecificItemNotificationHandler<N>;
// the wrapper delivers each number through a process-wide table of dispatchers. The numbers are
// the list control's own and the program's four-character codes below.

#include "standin/toolkit/databrowser.h"
#include "trl/retained.h"

#include <map>

namespace DBx {

class DataBrowser;

// The row's count, which is the model's use count for a row that is also a model object: the list
// holds a row (+1 when added or opened, -1 after removed or closed) like any other holder.
class RetainedObject : public virtual trl::retained {
public:
    ~RetainedObject() override = default;
};

class ItemNotificationHandler {
public:
    virtual ~ItemNotificationHandler() = default;
};

template <DataBrowserItemNotification N>
struct ItemNotificationType {};

struct ItemNotificationDispatcher {
    using Proc = Boolean (*)(ItemNotificationHandler* handler, DataBrowser& browser, void* data);
    static Boolean BaseNotificationHandlerMethod(ItemNotificationHandler*, DataBrowser&, void*) { return false; }

    Proc proc = BaseNotificationHandlerMethod;
};

// Built on first use, so that rows built by other files' static initialisers register.
std::map<UInt32, ItemNotificationDispatcher>& notificationTable();

}

// Insert or overwrite.
void RegisterDataBrowserItemNotificationDispatcher(UInt32 message, const DBx::ItemNotificationDispatcher& dispatcher);

namespace DBx {

template <DataBrowserItemNotification N>
class SpecificItemNotificationHandler : public virtual ItemNotificationHandler {
public:
    ~SpecificItemNotificationHandler() override = default;
    virtual void HandleNotification(ItemNotificationType<N>, DataBrowser& browser, void* data) = 0;

    // False for a null handler or a row without this base; otherwise the row's handler runs.
    static Boolean HandleItemNotification(ItemNotificationHandler* handler, DataBrowser& browser, void* data)
    {
        auto* specific = handler ? dynamic_cast<SpecificItemNotificationHandler*>(handler) : nullptr;
        if (!specific)
            return false;
        specific->HandleNotification(ItemNotificationType<N>(), browser, data);
        return true;
    }

protected:
    SpecificItemNotificationHandler()
    {
        RegisterDataBrowserItemNotificationDispatcher(N, ItemNotificationDispatcher { &HandleItemNotification });
    }
};

// The program's own codes, sent to rows with NotifyItems or HandleNotification.
enum : DataBrowserItemNotification {
    kItemNotificationNew = 'new ',
    kItemNotificationCopy = 'copy',
    kItemNotificationClear = 'clea',
    kItemNotificationOpen = 'open',
    kItemNotificationSave = 'save',
    kItemNotificationRevert = 'rvrt',
    kItemNotificationDirty = 'dirt',
    kItemNotificationMenuSetsUpdated = '3dUP',
};

}
