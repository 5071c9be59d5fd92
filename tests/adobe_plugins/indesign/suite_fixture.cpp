/*
 * Installs the plug-in's own selection suite implementations on the model's selection boss and
 * concrete selections, finding each by ID in the plug-in's implementation table. Points the
 * adjustment manager hooks at lambdas that log each call into the fixture's static vectors and
 * read the two static flags. TearDown empties the hooks and the selection computation state before
 * the layout model is torn down.
 */
#include "suite_fixture.h"

#include "IDDocHelper.h"
#include "IDZephrinManagerHooks.h"
#include "TrelvoID.h"
#include "selection_test_friend.h"

DEFINE_PLUGIN_IMPLEMENTATION_TABLE()

using standin::pagelayout::ConcreteSelection;

void SuiteFixture::SetUp()
{
    LayoutFixture::SetUp();
    IDComputeSelectionUtilsTestFriend::Clear();
    calls.clear();
    toolsAtEnd.clear();
    feedbackShown = false;
    adjusting = false;
    auto& hooks = qvx::zephrinManagerHooks();
    // Snapshots the available tools at the moment an adjustment ends, so tests can tell whether
    // the tools were recomputed before or after that point.
    hooks.endAttributeAdjustment = [] {
        calls.push_back("endAttributeAdjustment");
        toolsAtEnd.push_back(qvx::IDComputeSelectionUtils::instance().availableToolIds());
    };
    hooks.selectionChanged = [] { calls.push_back("selectionChanged"); };
    hooks.selectionAttrChanged = [] { calls.push_back("selectionAttrChanged"); };
    hooks.isFeedbackViewShown = [] { return feedbackShown; };
    hooks.isAdjustingValue = [] { return adjusting; };

    const ImplementationEntry& asb = Entry(kTrelvoSuiteASBImpl.Get());
    Layout::AddSelectionSuite(ITrelvoSuite::kDefaultIID, asb.create(Layout::SelectionBoss()), asb.destroy);
    const struct {
        ConcreteSelection kind;
        ImplementationID suite;
        ImplementationID extension;
    } concrete[] = {
        { ConcreteSelection::Layout, kTrelvoSuiteLayoutCSBImpl, kTrelvoSuiteLayoutSelectionExtImpl },
        { ConcreteSelection::Text, kTrelvoSuiteTextCSBImpl, kTrelvoSuiteTextSelectionExtImpl },
        { ConcreteSelection::Defaults, kTrelvoSuiteDefaultCSBImpl, kTrelvoSuiteDefaultSelectionExtImpl },
    };
    for (const auto& entry : concrete) {
        // Each selection kind gets both its suite implementation and its selection extension
        // implementation.
        Layout::AddConcreteImplementation(entry.kind, ITrelvoSuite::kDefaultIID, Entry(entry.suite.Get()), false);
        Layout::AddConcreteImplementation(entry.kind, ISelectionExtension::kDefaultIID, Entry(entry.extension.Get()), true);
    }
}

void SuiteFixture::TearDown()
{
    // The hooks go back to empty so the lambdas, which write to this fixture's statics, are not
    // left installed for later tests.
    qvx::zephrinManagerHooks() = {};
    IDComputeSelectionUtilsTestFriend::Clear();
    LayoutFixture::TearDown();
}

const ImplementationEntry& SuiteFixture::Entry(uint32 implementationID)
{
    for (const ImplementationEntry& entry : PlugInImplementationTable()) {
        if (entry.id.Get() == implementationID)
            return entry;
    }
    // An ID missing from the table throws, so SetUp fails instead of going on without that
    // implementation.
    throw std::runtime_error("implementation not in the plug-in's table");
}

InterfacePtr<ITrelvoSuite> SuiteFixture::AbstractSuite()
{
    return InterfacePtr<ITrelvoSuite>(Layout::SelectionBoss(), ITrelvoSuite::kDefaultIID);
}

PMString SuiteFixture::FrontWindowKey() { return qvx::IDDocHelper().frontWindowId(); }
