// Sorting a list on its icon-and-name column: the control's merge sort asks the wrapper's compare
// callback, which finds the column's procedure in the property table and compares the two rows'
// texts. The baseline sorts the same texts with std::stable_sort and the same comparison.

#include "databrowser/DBxItem.h"
#include "standin/cf/string.h"
#include "standin/toolkit.h"

#include "bench_support/paired.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct NamedRow : DBx::DataBrowser::Item, DBx::IconAndTextPropertyAccessor<'ticn', true> {
    explicit NamedRow(std::string text) : name(standin::cf::CreateStringUtf8(text))
    {
        static_cast<const DBx::RetainedObject&>(*this).take_hold();
    }
    ~NamedRow() override { CFRelease(name); }
    IconRef CopyIcon(DBx::PropertyIDType<'ticn'>, const DBx::DataBrowser&) const override { return nullptr; }
    // Under Core Foundation's Copy rule the caller owns the string it gets, so `name` is retained
    // first and the row keeps its own reference until its destructor.
    CFStringRef CopyText(DBx::PropertyIDType<'ticn'>, const DBx::DataBrowser&) const override
    {
        CFRetain(name);
        return name;
    }
    CFStringRef name;
};

// The fixed seed gives every run the same list; case and number vary, and with count 1000 the
// numbers fall in 0 to 3999, so some texts repeat.
std::vector<std::string> Names(std::size_t count)
{
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back((random() % 2 ? "Item " : "item ") + std::to_string(random() % (count * 4)));
    return names;
}

// Case-insensitive and numeric: "item 9" sorts before "Item 10", and "Item 5" and "item 5" compare
// equal.
bool Before(CFStringRef a, CFStringRef b)
{
    return CFStringCompare(a, b, kCFCompareCaseInsensitive | kCFCompareNumerically) < 0;
}

// In turns with the baseline: the same texts sorted with std::stable_sort.
void SortThroughTheList(benchmark::State& state)
{
    const std::size_t count = std::size_t(state.range(0));
    WindowRef window = nullptr;
    // Seeded by `Names`, so every run gets the same rows; `rows` owns them, while `shuffled` and
    // `texts` below only borrow their pointers and strings.
    const Rect bounds { 0, 0, 400, 400 };
    CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    auto browser = std::make_unique<DBx::DataBrowser>(root, Rect { 0, 0, 300, 300 }, kDataBrowserListView, true, true);
    std::vector<std::unique_ptr<NamedRow>> rows;
    for (const std::string& name : Names(count))
        rows.push_back(std::make_unique<NamedRow>(name));
    std::vector<DBx::DataBrowser::Item*> shuffled;
    for (auto& row : rows)
        shuffled.push_back(row.get());
    std::vector<CFStringRef> texts;
    for (auto& row : rows)
        texts.push_back(row->name);
    // Both lambdas share this generator, so each turn shuffles into a new order.
    std::mt19937 random(11);
    const auto sortList = [&] {
        // All of this setup is untimed: the rows are re-added in a fresh shuffled order, and
        // 'ticn' becomes the sort property only afterwards, so the ordering work falls in the
        // timed `Sort` call.
        browser->SortProperty(0);
        browser->RemoveItems(0, nullptr, nullptr, 0);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        browser->AddItems(shuffled.size(), shuffled.data(), nullptr, kDataBrowserItemsPreSorted);
        browser->SortProperty('ticn');
        return bench_support::TimedCpu([&] {
            browser->Sort(nullptr, false);
            // The sample counts only if the first two rows are in order; otherwise it reports "not
            // sorted".
            return !(*browser)[1]->IsLessThan(*browser, *(*browser)[0], 'ticn');
        }, "not sorted");
    };
    const auto sortTexts = [&] {
        std::shuffle(texts.begin(), texts.end(), random);
        return bench_support::TimedCpu([&] {
            std::stable_sort(texts.begin(), texts.end(), Before);
            return true;
        }, "");
    };
    bench_support::MeasurePaired(state, sortList, sortTexts);
    // `browser` is reset explicitly because `rows`, declared later, would otherwise be destroyed
    // first; it must also go before its window is disposed.
    browser.reset();
    DisposeWindow(window);
}

// Manual time: the reported times come from the paired samples, not from the benchmark's own loop.
BENCHMARK(SortThroughTheList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();

}
