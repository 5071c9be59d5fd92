#pragma once
// The host's file helper with the separator that matches the form of its path.

#include "standin/pagelayout.h"

class QvxSDKFileHelper : public SDKFileHelper {
public:
    using SDKFileHelper::SDKFileHelper;
    PMString pathSeparator() const;
};
