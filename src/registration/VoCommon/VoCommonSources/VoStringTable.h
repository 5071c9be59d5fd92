#pragma once
// A spare array class; nothing in the form makes one.

#include <standin/cocoa.h>

class VoStringTable : public NSArray {
public:
    // Answers the object without initialising the array part.
    VoStringTable* init() override;
    void showMe() const;
};
