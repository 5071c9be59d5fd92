// Runs device-client calls in a process of its own, so that a test can choose the process's
// translated state. Each argument is one command; results go to standard output, one line each.
//
//   register SIG NAMEHEX|- KIND MASK   -> id=N
//   unregister ID | mask ID MASK       -> err=N
//   control CODE VALUE                 -> err=N reply=R
//   get-tilt                           -> err=N record=HEX
//   set-tilt HEX                       -> err=N record=HEX   (the caller's record afterwards)
//   install                            -> install err=N, then runs the loop and prints
//                                         added C / msg TYPE HEX / removed C TYPE

#include "TrelvoClient.h"
#include "standin/cf.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Hex(const UInt8* bytes, std::size_t size)
{
    std::string text;
    char digits[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

std::vector<UInt8> FromHex(const std::string& text)
{
    std::vector<UInt8> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(UInt8(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

UInt32 Number(const std::string& text) { return UInt32(std::strtoul(text.c_str(), nullptr, 0)); }

std::string TypeText(UInt32 type)
{
    char text[5];
    standin::FourCCToText(type, text);
    return text;
}

void Print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void OnMessage(UInt32, UInt32 type, void* record)
{
    std::size_t size = type == kTrelvoEventRecordMessage ? 48 : type == kTrelvoPressureTiltMessage ? 32 : 8;
    Print("msg " + TypeText(type) + " " + Hex(static_cast<UInt8*>(record), size));
}

void OnAdded(UInt32 connection) { Print("added " + std::to_string(connection)); }

void OnRemoved(UInt32 connection, UInt32, UInt32 type, void*)
{
    Print("removed " + std::to_string(connection) + " " + std::to_string(type));
}

}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::istringstream in(argv[i]);
        std::vector<std::string> w;
        for (std::string word; in >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        if (w[0] == "register" && w.size() == 5) {
            auto name = FromHex(w[2]);
            UInt16 id = RegisterTrelvoClient(Number(w[1]), w[2] == "-" ? nullptr : name.data(), UInt16(Number(w[3])),
                                             Number(w[4]));
            Print("id=" + std::to_string(id));
        } else if (w[0] == "unregister" && w.size() == 2) {
            Print("err=" + std::to_string(UnregisterTrelvoClient(Number(w[1]))));
        } else if (w[0] == "mask" && w.size() == 3) {
            Print("err=" + std::to_string(SetTrelvoClientMask(Number(w[1]), Number(w[2]))));
        } else if (w[0] == "control" && w.size() == 3) {
            SInt32 reply = 12345;
            SInt32 err = TrelvoControl(Number(w[1]), SInt32(Number(w[2])), &reply);
            Print("err=" + std::to_string(err) + " reply=" + std::to_string(reply));
        } else if (w[0] == "get-tilt" && w.size() == 1) {
            TrelvoPressureTiltRecord record {};
            SInt32 err = GetTrelvoPressureTilt(&record);
            Print("err=" + std::to_string(err) + " record=" + Hex(record.bytes, sizeof record.bytes));
        } else if (w[0] == "set-tilt" && w.size() == 2) {
            TrelvoPressureTiltRecord record {};
            auto bytes = FromHex(w[1]);
            std::copy(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 32), record.bytes);
            SInt32 err = SetTrelvoPressureTilt(&record);
            Print("err=" + std::to_string(err) + " record=" + Hex(record.bytes, sizeof record.bytes));
        } else if (w[0] == "install" && w.size() == 1) {
            SInt32 err = InstallTrelvoHandlers(OnMessage, OnAdded, OnRemoved);
            Print("install err=" + std::to_string(err));
            CFRunLoopRun();
        } else {
            std::fprintf(stderr, "client_probe: bad command %s\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
