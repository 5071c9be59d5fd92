/*
 * Exercises the process list that is built from per-process record files in the runtime folder.
 * Each test sets up a TempEnvironment, registers the current process through
 * standin::RegisterProcess, and checks what GetNextProcess, GetProcessInformation and
 * GetFrontProcess report. WalkNames collects every listed name, and DeadPid yields a pid whose
 * process has already exited. The tests cover which records the walk skips (dead pids, unparsable
 * files, another user's files) and show that a listing lasts only as long as its registration
 * object.
 */
#include "standin/process.h"
#include "standin/files.h"
#include "standin/process/registry.h"
#include "testsupport/temp_environment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Walks from kNoProcess until GetNextProcess stops returning noErr. Each name arrives as a Pascal
// string, with the length byte first, so the std::string is built from name + 1 with name[0]
// characters.
std::vector<std::string> WalkNames()
{
    std::vector<std::string> names;
    ProcessSerialNumber psn { 0, kNoProcess };
    while (GetNextProcess(&psn) == noErr) {
        Str255 name {};
        ProcessInfoRec info {};
        // processName points at the local Str255, which receives the name; processInfoLength tells
        // the call how large the record is.
        info.processInfoLength = sizeof info;
        info.processName = name;
        EXPECT_EQ(GetProcessInformation(&psn, &info), noErr);
        // The serial number reported for each entry must be the one the walk has just stepped to.
        EXPECT_EQ(info.processNumber.lowLongOfPSN, psn.lowLongOfPSN);
        names.emplace_back(reinterpret_cast<char*>(name + 1), name[0]);
    }
    return names;
}

// Forks a child that exits at once and reaps it with waitpid, so the returned pid no longer names
// a live process (barring reuse).
pid_t DeadPid()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(ProcessList, WalkSeesRegisteredProcessesAndSkipsStaleOnes)
{
    trelvo::test::TempEnvironment env;
    EXPECT_TRUE(WalkNames().empty());

    // A record left behind by a process that died, and one that is not a record at all.
    pid_t dead = DeadPid();
    // Writes a well-formed record for the dead pid and a junk.proc that cannot be parsed, so the
    // walk below must skip both and list only the live registration.
    std::ofstream(env.runtime_dir() / (std::to_string(dead) + ".proc"))
        << "name=Ghost\nsignature=1\npid=" << dead << "\nsocket=/nowhere\n";
    std::ofstream(env.runtime_dir() / "junk.proc") << "garbage";

    {
        // The registration holds while `registration` lives; leaving this block destroys it, after
        // which the walk is empty again.
        auto registration = standin::RegisterProcess("TrelvoHelper", 'ZPHR', "com.example.helper");
        EXPECT_EQ(WalkNames(), std::vector<std::string> { "TrelvoHelper" });

        ProcessInfoRec info {};
        info.processInfoLength = sizeof info;
        // kCurrentProcess resolves to this process, whose lowLongOfPSN is expected to equal
        // getpid().
        ProcessSerialNumber self { 0, kCurrentProcess };
        ASSERT_EQ(GetProcessInformation(&self, &info), noErr);
        EXPECT_EQ(info.processSignature, OSType('ZPHR'));
        EXPECT_EQ(info.processNumber.lowLongOfPSN, UInt32(getpid()));
        EXPECT_EQ(registration->record().bundle_id, "com.example.helper");
        // A second registration while the first is alive throws std::logic_error.
        EXPECT_THROW(standin::RegisterProcess("Again", 'AGN!', ""), std::logic_error);
    }
    EXPECT_TRUE(WalkNames().empty());
    // Once the registration is gone, looking up this pid directly gives procNotFound.
    ProcessSerialNumber gone { 0, UInt32(getpid()) };
    ProcessInfoRec info {};
    EXPECT_EQ(GetProcessInformation(&gone, &info), procNotFound);
}

TEST(ProcessList, RecordsOfAnotherUserAreIgnored)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    trelvo::test::TempEnvironment env;
    auto registration = standin::RegisterProcess("TrelvoHelper", 'ZPHR', "");
    auto record = env.runtime_dir() / (std::to_string(getpid()) + ".proc");
    // Handing the record to another uid makes the walk skip it, even though the process it names
    // is alive.
    ASSERT_EQ(chown(record.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(WalkNames().empty());
}

TEST(ProcessList, NamesThatWouldBreakTheRecordAreRefused)
{
    trelvo::test::TempEnvironment env;
    // A newline in the name and an empty name are both rejected with std::invalid_argument.
    EXPECT_THROW(standin::RegisterProcess("Two\nLines", 'ABCD', ""), std::invalid_argument);
    EXPECT_THROW(standin::RegisterProcess("", 'ABCD', ""), std::invalid_argument);
}

}

TEST(ProcessList, FrontProcessIsTheLiveProcessTheFrontRecordNames)
{
    trelvo::test::TempEnvironment env;
    ProcessSerialNumber psn { 0, kNoProcess };
    EXPECT_EQ(GetFrontProcess(&psn), procNotFound);

    auto registration = standin::RegisterProcess("Host", 'HOST', "");
    // SetFrontProcessRecord names a pid as front; GetFrontProcess then reports that pid's serial
    // number.
    standin::SetFrontProcessRecord(getpid());
    ASSERT_EQ(GetFrontProcess(&psn), noErr);
    EXPECT_EQ(psn.lowLongOfPSN, UInt32(getpid()));

    // A front record naming a process that has gone counts as no front process.
    standin::SetFrontProcessRecord(DeadPid());
    EXPECT_EQ(GetFrontProcess(&psn), procNotFound);
    // A null out-pointer gives paramErr rather than a lookup.
    EXPECT_EQ(GetFrontProcess(nullptr), paramErr);
}

TEST(ProcessList, ApplicationSpecNamesTheExecutable)
{
    trelvo::test::TempEnvironment env;
    auto registration = standin::RegisterProcess("Host", 'HOST', "");
    ProcessSerialNumber self { 0, kCurrentProcess };
    FSSpec spec {};
    ProcessInfoRec info {};
    info.processInfoLength = sizeof info;
    info.processAppSpec = &spec;
    ASSERT_EQ(GetProcessInformation(&self, &info), noErr);
    // The FSSpec is checked against the executable path kept in the registration's record:
    // spec.name is the file name as a Pascal string, and parID maps back to the parent folder
    // through FolderForID.
    std::filesystem::path executable = registration->record().executable;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), executable.filename().string());
    EXPECT_EQ(standin::files::FolderForID(spec.parID), executable.parent_path().string());
}
