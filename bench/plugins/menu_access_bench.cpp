// A "Menu" command's look-up: a three-part path over a menu bar of twelve menus of forty items
// (each item with a submenu of forty), through the accessibility elements against walking the
// same menus by title directly. The last of every list is the one looked for.

#include "MenuAccess.h"

#include "standin/toolkit/menubar.h"
#include "standin/toolkit/menus.h"

#include "bench_support/paired.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Returns a newly created string that the caller owns; every use in this file releases it with
// CFRelease once done.
CFStringRef Make(const std::string& text) { return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8); }

struct MenuBar {
    // Builds 12 menus of 40 items, each item with a 40-item submenu, so the bar holds 12 × 40 × 40
    // = 19,200 leaf items; the destructor clears the root menu again.
    MenuBar()
    {
        std::vector<MenuRef> menus;
        for (int m = 1; m <= 12; ++m) {
            MenuRef menu = nullptr;
            CreateNewMenu(MenuID(m), 0, &menu);
            CFStringRef title = Make("Menu " + std::to_string(m));
            SetMenuTitleWithCFString(menu, title);
            CFRelease(title);
            for (int i = 1; i <= 40; ++i) {
                CFStringRef text = Make("Item " + std::to_string(i));
                MenuItemIndex index = 0;
                AppendMenuItemTextWithCFString(menu, text, 0, 0, &index);
                CFRelease(text);
                MenuRef sub = nullptr;
                CreateNewMenu(0, 0, &sub);
                for (int s = 1; s <= 40; ++s) {
                    // Every submenu title ends in a non-ASCII character, so both look-ups must
                    // match UTF-8 text beyond plain ASCII.
                    CFStringRef subText = Make("Sub " + std::to_string(s) + "°");
                    AppendMenuItemTextWithCFString(sub, subText, 0, 'cmd ', nullptr);
                    CFRelease(subText);
                }
                SetMenuItemHierarchicalMenu(menu, index, sub);
                ReleaseMenu(sub);
            }
            menus.push_back(menu);
        }
        standin::toolkit::SetRootMenuFromMenus(menus);
        for (MenuRef menu : menus)
            ReleaseMenu(menu);
    }
    ~MenuBar() { standin::toolkit::SetRootMenu(nullptr); }
};

// Each '^'-separated part names the last entry of its list (menu 12 of 12, item 40 of 40, sub 40
// of 40), so each level is scanned to its end.
const char* const kPath = "^Menu 12^Item 40^Sub 40°";

// Scans items in order from index 1, comparing titles case-insensitively; returns the first match,
// or 0 when no title matches.
MenuItemIndex FindByTitle(MenuRef menu, CFStringRef title)
{
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, i, &text);
        const bool same = CFStringCompare(text, title, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
        CFRelease(text);
        if (same)
            return i;
    }
    return 0;
}

// In turns with the baseline, the same menus walked by title directly.
void AccessibilityLookUp(benchmark::State& state)
{
    MenuBar bar;
    CFStringRef path = Make(kPath);
    CFStringRef parts[] = {Make("Menu 12"), Make("Item 40"), Make("Sub 40°")};
    const auto lookUp = [&] {
        return bench_support::Timed([&] {
            AXUIElementRef item = MenuInfoSingleton::instance().getAXItemCopy(path);
            if (item)
                CFRelease(item);
            return item != nullptr;
        }, "not found");
    };
    const auto walk = [&] {
        return bench_support::Timed([&] {
            MenuRef menu = AcquireRootMenu();
            ReleaseMenu(menu);
            MenuItemIndex found = 0;
            for (CFStringRef part : parts) {
                found = FindByTitle(menu, part);
                if (!found)
                    break;
                MenuRef sub = nullptr;
                GetMenuItemHierarchicalMenu(menu, found, &sub);
                // An item without a submenu leaves `menu` unchanged, so the next part is searched
                // in the same menu.
                if (sub)
                    menu = sub;
            }
            // Keeps the compiler from dropping the walk as unused work.
            benchmark::DoNotOptimize(found);
            return found != 0;
        }, "not found by title");
    };
    // The two look-ups are measured in turns; the strings are released only afterwards because
    // both lambdas hold them by reference.
    bench_support::MeasurePaired(state, lookUp, walk);
    for (CFStringRef part : parts)
        CFRelease(part);
    CFRelease(path);
}

}

// UseManualTime makes the library report the times recorded through the state, not the loop's own
// wall-clock time.
BENCHMARK(AccessibilityLookUp)->Unit(benchmark::kMicrosecond)->UseManualTime();
