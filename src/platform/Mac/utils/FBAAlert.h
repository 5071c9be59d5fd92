#pragma once
// Alerts shown from code without a window of its own, through the Notification Manager. At most
// one alert of the family is open at a time.

#include <standin/cf.h>
#include <standin/notification.h>

#include <atomic>
#include <memory>

namespace trl {

// The response routine: the user dismissed the alert.
void FBAAlertCallback(NMRec* request);

class FBAAlert {
public:
    explicit FBAAlert(CFStringRef text);
    // The localized string of `key` from table "Localizable" of the current bundle.
    FBAAlert(CFStringRef key, CFStringRef defaultText);
    virtual ~FBAAlert();
    FBAAlert(const FBAAlert&) = delete;
    FBAAlert& operator=(const FBAAlert&) = delete;

    // Shows the alert unless one of the family is open (then 0 and nothing shown).
    virtual OSErr notifyUser();

    // 1 while an alert of the family is open. Shared by the main thread and the device task.
    static std::atomic<int> _openedCount;

protected:
    void initNMRec(CFStringRef text);
    void initNMRec(CFStringRef key, CFStringRef defaultText, CFStringRef table);

private:
    friend void FBAAlertCallback(NMRec* request);
    struct Request;
    // Owned here until the Notification Manager shows it; the response routine frees it then.
    std::unique_ptr<Request> _request;
};

class NoPluginFBAAlert : public FBAAlert {
public:
    explicit NoPluginFBAAlert(int port);
    int port() const { return _port; }

private:
    int _port;
};

class AccessibilityOffFBAAlert : public FBAAlert {
public:
    AccessibilityOffFBAAlert();
};

class NavButton2MisusageFBAAlert : public FBAAlert {
public:
    NavButton2MisusageFBAAlert();
};

}
