#pragma once
// A host suite held for one scope: acquired through the basic suite by name and version, released
// when the holder goes.

#include "standin/suitehost/drawing_suites.h"

namespace trl {

template <class Suite>
class ILSuite {
public:
    ILSuite(SPBasicSuite* basic, const char* name, std::int32_t version) : mBasic(basic), mName(name), mVersion(version)
    {
        const void* suite = nullptr;
        mError = basic ? basic->AcquireSuite(name, version, &suite) : kSPSuiteNotFoundError;
        if (mError == kSPNoError)
            mSuite = static_cast<const Suite*>(suite);
    }
    ~ILSuite()
    {
        if (mSuite)
            mBasic->ReleaseSuite(mName, mVersion);
    }
    ILSuite(const ILSuite&) = delete;
    ILSuite& operator=(const ILSuite&) = delete;

    explicit operator bool() const { return mSuite != nullptr; }
    const Suite* operator->() const { return mSuite; }
    SPErr Error() const { return mError; }

private:
    SPBasicSuite* mBasic;
    const char* mName;
    std::int32_t mVersion;
    const Suite* mSuite = nullptr;
    SPErr mError = kSPNoError;
};

}
