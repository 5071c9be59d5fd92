#pragma once
// What the list's callback procedures share: rows answer inside the control's callbacks, where
// nothing may escape, and QuickDraw cells reach rows as CGRects.

#include "QvxUtils.h"
#include "databrowser/DBxDataBrowser.h"

#include <cstdio>
#include <exception>

namespace DBx::callbacks {

// A failing row gives the answer of a control without a wrapper, and one line on standard error.
template <typename Work, typename Answer>
Answer Guarded(const char* where, Answer fallback, Work work) noexcept
{
    try {
        return work();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s: %s\n", kOurProductName, where, error.what());
    } catch (...) {
        std::fprintf(stderr, "%s: %s: unknown exception\n", kOurProductName, where);
    }
    return fallback;
}

template <typename Work>
void Guarded(const char* where, Work work) noexcept
{
    Guarded(where, 0, [&] {
        work();
        return 0;
    });
}

// x = left, y = top, width = right - left, height = bottom - top.
inline CGRect CellOf(const Rect* cell)
{
    return cell ? CGRectMake(cell->left, cell->top, cell->right - cell->left, cell->bottom - cell->top) : CGRectZero;
}

}
