// Shown alerts, readable and dismissable over the process socket.

#include "socket_control.h"

#include <standin/notification.h>
#include <standin/process/socket.h>

#include <mutex>

namespace standin::notification {

void ServeOverProcessSocket()
{
    static std::once_flag served;
    // call_once keeps repeated installs from registering the two message kinds more than once.
    std::call_once(served, [] {
        RegisterMessageKind(kListAlertsFrame, [](Connection& connection, Frame) {
            auto alerts = ShownAlerts();
            Bytes payload;
            PutU32(payload, UInt32(alerts.size()));
            // Positions are indices into the oldest-first snapshot, so they shift down when an
            // earlier alert is dismissed.
            for (size_t i = 0; i < alerts.size(); ++i) {
                PutU32(payload, UInt32(i));
                PutU32(payload, UInt32(alerts[i].text.size()));
                payload.insert(payload.end(), alerts[i].text.begin(), alerts[i].text.end());
            }
            connection.Send({kListAlertsFrame, std::move(payload)});
        });
        RegisterMessageKind(kDismissAlertFrame, [](Connection& connection, Frame frame) {
            UInt32 dismissed = 0;
            // A payload that is not exactly four bytes is answered with 0 and dismisses nothing.
            if (frame.payload.size() == 4) {
                auto alerts = ShownAlerts();
                UInt32 position = GetU32(frame.payload.data());
                // The position is checked against a fresh snapshot; for example, position 2 with
                // two alerts shown answers 0.
                if (position < alerts.size() && Dismiss(alerts[position].request))
                    dismissed = 1;
            }
            Bytes payload;
            PutU32(payload, dismissed);
            connection.Send({kDismissAlertFrame, std::move(payload)});
        });
    });
}

}
