#pragma once
// A document on the page-layout model with one spread of two pages, and helpers to place items.
// The spread's inner box (-612,-396)-(612,396) lies at x + 1000 on the pasteboard; its pages are
// (388,-396)-(1000,396) and (1000,-396)-(1612,396).

#include "standin/pagelayout.h"
#include "standin/pagelayout/layout.h"
#include "standin/pagelayout/model.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <vector>

class LayoutFixture : public ::testing::Test {
protected:
    using ItemKind = standin::pagelayout::ItemKind;
    using Layout = standin::pagelayout::Layout;
    using Model = standin::pagelayout::Model;

    void SetUp() override;
    void TearDown() override;

    // An item of `size` whose top-left corner is at `at` on the pasteboard.
    UID Add(ItemKind kind, PMPoint at, PMPoint size = { 100, 50 }, UID parent = kInvalidUID);
    UIDList List(const std::vector<UID>& items) const;
    IDataBase* Db() const;
    standin::pagelayout::ItemState State(UID item) const;
    // A story of `length` characters threaded through `frames`, each holding `capacity`.
    UID Story(const std::vector<UID>& frames, int32 length, int32 capacity);

    trelvo::test::TempEnvironment env;
    int32 doc = 0;
    UID spread = kInvalidUID;
};
