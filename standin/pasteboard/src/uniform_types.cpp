/*
 * Decides type conformance by walking a small fixed table of declared parents.
 */
#include "standin/pasteboard.h"

#include <map>
#include <string>

namespace {

const std::map<std::string, std::string>& Parents()
{
    static const std::map<std::string, std::string> parents {
        {"com.apple.traditional-mac-plain-text", "public.plain-text"},
        {"public.utf8-plain-text", "public.plain-text"},
        {"public.utf16-plain-text", "public.plain-text"},
        {"public.plain-text", "public.text"},
        {"public.text", "public.data"},
        {"public.png", "public.image"},
        {"public.tiff", "public.image"},
        {"public.image", "public.data"},
    };
    return parents;
}

}

Boolean UTTypeConformsTo(CFStringRef type, CFStringRef conformsTo)
{
    // Null on either side never conforms.
    if (!type || !conformsTo)
        return false;
    const std::string wanted = standin::cf::ToUtf8(conformsTo);
    std::string at = standin::cf::ToUtf8(type);
    // At most 8 steps up the chain: public.utf8-plain-text reaches public.plain-text, public.text,
    // then public.data; a type missing from the table conforms only to itself.
    for (int depth = 0; depth < 8; ++depth) {
        if (at == wanted)
            return true;
        auto parent = Parents().find(at);
        if (parent == Parents().end())
            return false;
        at = parent->second;
    }
    return false;
}
