// Any bytes as a menu path over the image editor's menu bar: looked up and pressed, never a crash.

#include "MenuAccess.h"

#include "suitehost/testing.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto host = std::make_unique<suitehost::testing::InProcessImageEditor>();
    CFStringRef path = CFStringCreateWithBytes(nullptr, data, CFIndex(size), kCFStringEncodingUTF8, false);
    if (!path)
        path = CFStringCreateWithBytes(nullptr, data, CFIndex(size), kCFStringEncodingMacRoman, false);
    MenuInfoSingleton& menus = MenuInfoSingleton::instance();
    if (AXUIElementRef item = menus.getAXItemCopy(path))
        CFRelease(item);
    menus.execMenuItem(path, false, false, size % 2 == 0, size % 3 == 0);
    standin::ax::ClearPresses();
    if (path)
        CFRelease(path);
    return 0;
}
