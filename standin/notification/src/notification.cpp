/*
 * Keeps the shown Notification Manager requests in one process-wide list guarded by a mutex.
 * NMInstall appends to it, NMRemove and Dismiss take a request out, and ShownAlerts copies it
 * along with each request's text. Dismiss posts the response routine to the main run loop after
 * the lock is released, so the routine may call back into these functions. Each successful install
 * also asks for the socket handlers, which register only once.
 */
#include "socket_control.h"

#include <standin/notification.h>
#include <standin/loop.h>

#include <algorithm>
#include <mutex>

namespace {

struct State {
    std::mutex mutex;
    std::vector<NMRec*> shown;
    OSErr failure = noErr;
};

State& Shared()
{
    // Never deleted, so the state stays usable even while other static objects are destroyed at
    // exit.
    static auto* state = new State;
    return *state;
}

std::string TextOf(const NMRec* request)
{
    if (!request->nmStr)
        return {};
    // nmStr is a length-prefixed string: byte 0 holds the count, so a first byte of 5 takes the
    // next five bytes.
    return std::string(reinterpret_cast<const char*>(request->nmStr + 1), request->nmStr[0]);
}

}

NMUPP NewNMUPP(NMProcPtr routine)
{
    return routine;
}

void DisposeNMUPP(NMUPP) { }

OSErr NMInstall(NMRecPtr request)
{
    // A null request gives paramErr and a record of another qType gives nmTypErr, both before any
    // failure set by SetInstallFailure is consulted.
    if (!request || request->qType != nmType)
        return request ? nmTypErr : OSErr(paramErr);
    auto& state = Shared();
    {
        std::lock_guard lock(state.mutex);
        // A failure set by SetInstallFailure applies to every later install until it is set back
        // to noErr or Reset runs.
        if (state.failure != noErr)
            return state.failure;
        if (std::find(state.shown.begin(), state.shown.end(), request) != state.shown.end())
            return paramErr;
        state.shown.push_back(request);
    }
    // Called outside the lock, after the request is already listed.
    standin::notification::ServeOverProcessSocket();
    return noErr;
}

OSErr NMRemove(NMRecPtr request)
{
    auto& state = Shared();
    std::lock_guard lock(state.mutex);
    auto it = std::find(state.shown.begin(), state.shown.end(), request);
    // Unlike Dismiss, removal does not run the response routine.
    if (it == state.shown.end())
        return nmTypErr;
    state.shown.erase(it);
    return noErr;
}

namespace standin::notification {

std::vector<ShownAlert> ShownAlerts()
{
    auto& state = Shared();
    std::lock_guard lock(state.mutex);
    std::vector<ShownAlert> alerts;
    for (NMRec* request : state.shown)
        alerts.push_back({request, TextOf(request), request->nmSound == reinterpret_cast<char**>(-1)});
    return alerts;
}

bool Dismiss(NMRec* request)
{
    auto& state = Shared();
    NMUPP response = nullptr;
    {
        std::lock_guard lock(state.mutex);
        auto it = std::find(state.shown.begin(), state.shown.end(), request);
        if (it == state.shown.end())
            return false;
        state.shown.erase(it);
        // The routine is read under the lock; the posted call later receives the same request
        // pointer.
        response = request->nmResp;
    }
    if (response)
        standin::RunLoop::Main().Post([response, request] { response(request); });
    return true;
}

void SetInstallFailure(OSErr error)
{
    auto& state = Shared();
    std::lock_guard lock(state.mutex);
    state.failure = error;
}

void DismissAll()
{
    // Iterates a snapshot, so each Dismiss changes the live list without disturbing this loop; an
    // alert removed meanwhile only makes Dismiss return false.
    for (const auto& alert : ShownAlerts())
        Dismiss(alert.request);
}

void Reset()
{
    auto& state = Shared();
    std::lock_guard lock(state.mutex);
    state.shown.clear();
    state.failure = noErr;
}

}
