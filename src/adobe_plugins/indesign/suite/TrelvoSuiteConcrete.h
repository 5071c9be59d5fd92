/*
 * Declares three concrete suites that differ in GetTarget. The text suite also overrides the text
 * length and leading, which the base class answers with -1.
 */
#pragma once
// The concrete suites of the layout, text and defaults selections.

#include "TrelvoSuiteCSB.h"

class TrelvoSuiteDefaultCSB : public TrelvoSuiteCSB {
public:
    explicit TrelvoSuiteDefaultCSB(IPMUnknown* boss);

protected:
    UIDList GetTarget() override;
};

class TrelvoSuiteLayoutCSB : public TrelvoSuiteCSB {
public:
    explicit TrelvoSuiteLayoutCSB(IPMUnknown* boss);

protected:
    UIDList GetTarget() override;
};

class TrelvoSuiteTextCSB : public TrelvoSuiteCSB {
public:
    explicit TrelvoSuiteTextCSB(IPMUnknown* boss);
    int64 GetTextSelectionLength() override;
    PMReal GetTextLeading() override;

protected:
    UIDList GetTarget() override;
};
