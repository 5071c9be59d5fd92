#pragma once
// The core's senders to the event server. Each message travels on a connection of its own; the
// senders return without waiting for the message to be processed and report nothing.

#include <string>

namespace qvx {

// Sends `message` to the event server; every failure is only traced (level 20). Never throws.
void sendEvent(const std::string& message);

class DeviceEventClient {
public:
    static void sendDisplayMenuEvent(const char* menuPath);
    static void sendUpdateCfgEvent(const char* folderList);
    static void sendDisableHotKeysEvent();
    static void sendEnableHotKeysEvent();
};

}
