#pragma once
// Geometry the command and command-set rows share.

#include "databrowser/DBxDataBrowser.h"

// 10 points per level, plus the theme's disclosure-triangle width when asked.
UInt16 HierarchyIndent(UInt16 depth, bool withTriangle);
// The whole visible row around a cell, 4 points in from either side.
CGRect EntireRowBounds(const DBx::DataBrowser& browser, const CGRect& cell);
// The narrow edit column draws and hit-tests its button 12 points wider on either side.
CGRect RmInset(const CGRect& rect);
