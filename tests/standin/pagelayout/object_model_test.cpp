/*
 * Tests the boss object model. Implementations added to a Boss share its single reference count,
 * any of its interfaces can be queried from any other, and removing an implementation or releasing
 * the boss destroys implementations. g_destroyed counts destructor calls from both
 * implementations, so the test can see when each one goes.
 */
#include "standin/pagelayout.h"

#include <gtest/gtest.h>

namespace {

using standin::pagelayout::Boss;

class ICounter : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0xC2D00 };
    virtual int Next() = 0;
};

class IName : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0xC2D01 };
    virtual PMString Name() const = 0;
};

int g_destroyed = 0;

class CounterImpl final : public CPMUnknown<ICounter> {
public:
    using CPMUnknown::CPMUnknown;
    ~CounterImpl() override { ++g_destroyed; }
    int Next() override { return ++m_value; }

private:
    int m_value = 0;
};

class NameImpl final : public CPMUnknown<IName> {
public:
    using CPMUnknown::CPMUnknown;
    ~NameImpl() override { ++g_destroyed; }
    PMString Name() const override { return "counter"; }
};

TEST(ObjectModel, ImplementationsShareTheirBossCountAndGoWithIt)
{
    g_destroyed = 0;
    Boss* boss = Boss::Create(ClassID(0xC2D00));
    boss->Add<CounterImpl>(ICounter::kDefaultIID);
    boss->Add<NameImpl>(IName::kDefaultIID);
    {
        InterfacePtr<ICounter> counter(boss, ICounter::kDefaultIID);
        ASSERT_TRUE(counter);
        EXPECT_EQ(counter->Next(), 1);
        InterfacePtr<IName> name(counter.get(), IName::kDefaultIID);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->Name().Text(), "counter");
        InterfacePtr<ICounter> again(name.get(), ICounter::kDefaultIID);
        EXPECT_EQ(again->Next(), 2);
        // The count is 4: the boss's own reference from Create plus the three InterfacePtrs. Every
        // one of them counts on the boss, not per interface.
        EXPECT_EQ(boss->RefCount(), 4);
        // An IID under which no implementation was added yields a null pointer.
        EXPECT_FALSE(InterfacePtr<ICounter>(boss, PMIID(0xC2D02)));
        // The boss was made with Create and never placed in a database, so it gives the empty
        // UIDRef.
        EXPECT_EQ(GetUIDRef(counter.get()), UIDRef());
    }
    // The count drops back to 1 once the three pointers leave scope.
    EXPECT_EQ(boss->RefCount(), 1);
    // Remove destroys only that implementation, at once. The final Release destroys the counter as
    // well.
    boss->Remove(IName::kDefaultIID);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_FALSE(InterfacePtr<IName>(boss, IName::kDefaultIID));
    boss->Release();
    EXPECT_EQ(g_destroyed, 2);
}

TEST(ObjectModel, StringStripsBlanksAtBothEnds)
{
    struct Case {
        const char* text;
        PMString::StripMode mode;
        const char* stripped;
    };
    for (const auto& c : { Case { "  a b  ", PMString::kBoth, "a b" }, Case { "  a ", PMString::kLeading, "a " },
             Case { " a  ", PMString::kTrailing, " a" }, Case { "   ", PMString::kBoth, "" } }) {
        PMString s(c.text);
        s.StripWhiteSpace(c.mode);
        EXPECT_EQ(s.Text(), c.stripped) << c.text;
    }
}

}
