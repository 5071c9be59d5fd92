#pragma once
// A plug-in bundle's declarations file (ours): its bosses, the implementations it adds to host
// bosses, and its actions, dialogs, script events and properties. Read with the XML layer's
// reader settings (no network, no entity substitution, no DTD loading).
//
//   <plugin id="0xC2D00">
//     <boss class="0xC2D10"> <implementation interface="0x7F040" id="0xC2D11"/> </boss>
//     <addin boss="application"> <implementation interface="0xC2DF0" id="0xC2D12"/> </addin>
//     <addin boss="layoutselection"> <implementation interface="0xC2D00" id="0xC2D05"/> </addin>
//     <service provider="0xC2D0C" responder="0xC2D0B"/>
//     <action id="0xC2D02" menu="Main:Help:About Trelvo..." boss="0xC2D10"/>
//     <dialog plugin="0xC2D00" kind="VIEW" number="250" controller="0xC2D01" observer="0xC2D02"/>
//     <scriptevent code="eSpk" boss="0xC2D10"/> <property code="pRsp" boss="0xC2D10"/>
//   </plugin>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace page_layout_host {

struct DeclaredImplementation {
    uint32_t interfaceID;
    uint32_t implementationID;
};

struct DeclaredBoss {
    uint32_t classID;
    std::vector<DeclaredImplementation> implementations;
};

// Implementations added to a host boss other than the application: "abstractselection",
// "layoutselection", "textselection", "defaultselection" (every concrete selection of that kind)
// or "document" (every document).
struct DeclaredAddIn {
    std::string target;
    DeclaredImplementation implementation;
};

// A responder service: the provider names the signals the responder answers.
struct DeclaredService {
    uint32_t providerID;
    uint32_t responderID;
};

// Everything else the file declares, as element name and attributes, in file order.
struct DeclaredItem {
    std::string kind;
    std::map<std::string, std::string> attributes;
};

struct Declarations {
    std::optional<uint32_t> plugInID;
    std::vector<DeclaredBoss> bosses;
    std::vector<DeclaredImplementation> applicationAddIns;
    std::vector<DeclaredAddIn> targetAddIns;
    std::vector<DeclaredService> services;
    std::vector<DeclaredItem> items;
};

// Nullopt with `error` set when the file cannot be read or is malformed.
std::optional<Declarations> ReadDeclarations(const std::filesystem::path& file, std::string& error);

}
