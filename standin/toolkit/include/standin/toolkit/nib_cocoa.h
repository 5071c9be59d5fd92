#pragma once
// What a nib template says for the Cocoa stand-in beyond outlets and actions (ours).

#include "standin/toolkit/nibs.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace standin::toolkit {

// A nib view's attribute "bind", "content", "transformer", "formatter", "class", "identifier" or
// "tag"; empty when it has none.
std::string NibAttribute(HIViewRef view, std::string_view name);
// The attributes of each <object> element of the window `windowName` (objects a Cocoa nib makes
// besides its views), in nib order.
std::vector<std::map<std::string, std::string>> NibObjects(IBNibRef nib, CFStringRef windowName);

}
