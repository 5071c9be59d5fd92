/*
 * Reads a plug-in's XML declarations file with libxml2 into a Declarations value. ReadDeclarations
 * requires a <plugin> root and then walks its child elements in file order. <boss>, <addin> and
 * <service> become typed lists, and any other element is kept whole as a DeclaredItem. The first
 * malformed element stops the read: it leaves a message with the element's source line in `error`,
 * and the result is nullopt with nothing partial returned.
 */
#include "Declarations.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace page_layout_host {

namespace {

// Forbid network fetches while parsing, and stop libxml2 printing its own errors and warnings, so
// a failure shows only as a null document.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Deleter for the unique_ptr in ReadDeclarations, so the parsed tree is freed on every early
// return as well as at the end.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// xmlGetProp returns its own copy, so the text goes into a std::string and the copy is freed with
// xmlFree; nullopt when the attribute is absent.
std::optional<std::string> Attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// strtoull base 0 reads "0xC2D10" as hex, "12" as decimal and a leading 0 as octal. Empty text,
// trailing characters ("12a"), a leading minus (which strtoull would wrap) and values above
// 0xFFFFFFFF such as "0x100000000" all give nullopt.
std::optional<uint32_t> ID(xmlNode* node, const char* name)
{
    const auto text = Attribute(node, name);
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text->c_str(), &end, 0);
    if (*end != '\0' || value > 0xFFFFFFFFull || text->front() == '-')
        return std::nullopt;
    return uint32_t(value);
}

bool Is(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool IsAddInTarget(const std::string& target)
{
    for (const char* known : { "abstractselection", "layoutselection", "textselection", "defaultselection", "document" })
        if (target == known)
            return true;
    return false;
}

// Every child element must be <implementation> with both numeric attributes; text and comment
// nodes between them are skipped.
bool ReadImplementations(xmlNode* parent, std::vector<DeclaredImplementation>& out, std::string& error)
{
    for (xmlNode* node = parent->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const auto iid = ID(node, "interface");
        const auto id = ID(node, "id");
        if (!Is(node, "implementation") || !iid || !id) {
            error = "malformed implementation on line " + std::to_string(node->line);
            return false;
        }
        out.push_back({ *iid, *id });
    }
    return true;
}

}

std::optional<Declarations> ReadDeclarations(const std::filesystem::path& file, std::string& error)
{
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadFile(file.c_str(), nullptr, kParseOptions));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root || !Is(root, "plugin")) {
        error = "no <plugin> declarations in " + file.string();
        return std::nullopt;
    }
    Declarations result;
    // The plug-in id is optional: a missing or malformed id leaves plugInID empty rather than
    // failing the read.
    result.plugInID = ID(root, "id");
    for (xmlNode* node = root->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (Is(node, "boss")) {
            const auto cls = ID(node, "class");
            if (!cls) {
                error = "boss without a class on line " + std::to_string(node->line);
                return std::nullopt;
            }
            DeclaredBoss boss { *cls, {} };
            if (!ReadImplementations(node, boss.implementations, error))
                return std::nullopt;
            result.bosses.push_back(std::move(boss));
        } else if (Is(node, "addin")) {
            // A missing boss attribute becomes the empty target, which fails IsAddInTarget and is
            // reported as an unknown host boss.
            const std::string target = Attribute(node, "boss").value_or("");
            if (target == "application") {
                if (!ReadImplementations(node, result.applicationAddIns, error))
                    return std::nullopt;
                continue;
            }
            if (!IsAddInTarget(target)) {
                error = "add-in to an unknown host boss on line " + std::to_string(node->line);
                return std::nullopt;
            }
            std::vector<DeclaredImplementation> implementations;
            if (!ReadImplementations(node, implementations, error))
                return std::nullopt;
            // Each implementation is paired with its target, so one <addin> holding three
            // implementations adds three entries.
            for (const auto& implementation : implementations)
                result.targetAddIns.push_back({ target, implementation });
        } else if (Is(node, "service")) {
            const auto provider = ID(node, "provider");
            const auto responder = ID(node, "responder");
            if (!provider || !responder) {
                error = "malformed service on line " + std::to_string(node->line);
                return std::nullopt;
            }
            result.services.push_back({ *provider, *responder });
        } else {
            DeclaredItem item { reinterpret_cast<const char*>(node->name), {} };
            for (xmlAttr* attr = node->properties; attr; attr = attr->next) {
                const auto value = Attribute(node, reinterpret_cast<const char*>(attr->name));
                item.attributes[reinterpret_cast<const char*>(attr->name)] = value.value_or("");
            }
            result.items.push_back(std::move(item));
        }
    }
    return result;
}

}
