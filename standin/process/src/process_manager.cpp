/*
 * Answers Process Manager calls from the runtime folder's process records. A serial number here is
 * {0, pid}, and {0, kCurrentProcess} stands for this process when information is looked up.
 * GetNextProcess walks the records in pid order. Records are read fresh on each call, and a
 * runtime folder that fails its checks reports to stderr and behaves as empty. Only the calling
 * process can be made front.
 */
#include "standin/process.h"
#include "standin/process/registry.h"

#include "standin/files.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// A runtime folder that fails its safety check is treated as empty, with the reason on stderr.
std::vector<standin::ProcessRecord> SafeListProcesses()
{
    try {
        return standin::ListProcesses();
    } catch (const standin::RuntimeDirError& error) {
        std::fprintf(stderr, "standin: %s\n", error.what());
        return {};
    }
}

// The application file of a process is its executable, inside the bundle for a bundled one.
void FillAppSpec(const std::string& executable, FSSpec* spec)
{
    std::filesystem::path file(executable);
    Str255 name;
    CopyCStringToPascal(file.filename().c_str(), name, 64);
    // Volume 0 together with the folder ID of the executable's parent makes the spec name the
    // executable file itself.
    FSMakeFSSpec(0, standin::files::FolderID(file.parent_path().string()), name, spec);
}

pid_t PidOf(const ProcessSerialNumber& psn)
{
    // Only the kCurrentProcess constant maps to this process. Example: {0, 2} is this process,
    // while {0, 4321} is taken as pid 4321.
    if (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess)
        return getpid();
    return pid_t(psn.lowLongOfPSN);
}

}

OSErr GetNextProcess(ProcessSerialNumber* psn)
{
    if (!psn)
        return paramErr;
    // Example: with pids 100 and 250, {0, 0} yields 100, {0, 100} yields 250, and {0, 250} ends
    // the walk with procNotFound and resets psn.
    UInt32 after = (psn->highLongOfPSN == 0 && psn->lowLongOfPSN == kNoProcess) ? 0 : psn->lowLongOfPSN;
    for (const auto& record : SafeListProcesses()) {
        if (UInt32(record.pid) > after) {
            *psn = { 0, UInt32(record.pid) };
            return noErr;
        }
    }
    *psn = { 0, kNoProcess };
    return procNotFound;
}

OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info)
{
    if (!psn || !info)
        return paramErr;
    pid_t pid = PidOf(*psn);
    std::optional<standin::ProcessRecord> record;
    try {
        record = standin::FindProcess(pid);
    } catch (const standin::RuntimeDirError& error) {
        // The error is reported, then the call falls through as not found.
        std::fprintf(stderr, "standin: %s\n", error.what());
    }
    if (!record)
        return procNotFound;
    if (info->processName) {
        // The name is written as a Pascal string, a length byte followed by at most 255 bytes, so
        // the buffer must hold 256 bytes.
        std::size_t length = std::min<std::size_t>(record->name.size(), 255);
        info->processName[0] = UInt8(length);
        std::memcpy(info->processName + 1, record->name.data(), length);
    }
    info->processNumber = { 0, UInt32(record->pid) };
    info->processType = FourCC("APPL");
    info->processSignature = record->signature;
    // Fields that the records do not carry are zeroed.
    info->processMode = 0;
    info->processLocation = nullptr;
    info->processSize = 0;
    info->processFreeMem = 0;
    info->processLauncher = { 0, kNoProcess };
    info->processLaunchDate = 0;
    info->processActiveTime = 0;
    // The spec is left untouched when the record names no executable.
    if (info->processAppSpec && !record->executable.empty())
        FillAppSpec(record->executable, info->processAppSpec);
    return noErr;
}

OSErr GetCurrentProcess(ProcessSerialNumber* psn)
{
    if (!psn)
        return paramErr;
    *psn = { 0, UInt32(getpid()) };
    return noErr;
}

OSErr SetFrontProcess(const ProcessSerialNumber* psn)
{
    if (!psn)
        return paramErr;
    // Only this process's own pid is accepted.
    if (psn->lowLongOfPSN != UInt32(getpid()))
        return procNotFound;
    // This may throw RuntimeDirError or std::system_error, and neither is caught here.
    standin::SetFrontProcessRecord(getpid());
    return noErr;
}

OSErr GetFrontProcess(ProcessSerialNumber* psn)
{
    if (!psn)
        return paramErr;
    try {
        auto pid = standin::FrontProcessRecord();
        // The front record may name a pid that has since exited; it counts only while that process
        // is still registered.
        if (pid && standin::FindProcess(*pid)) {
            *psn = { 0, UInt32(*pid) };
            return noErr;
        }
    } catch (const standin::RuntimeDirError& error) {
        std::fprintf(stderr, "standin: %s\n", error.what());
    }
    return procNotFound;
}
