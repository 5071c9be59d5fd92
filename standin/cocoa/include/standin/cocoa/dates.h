#pragma once
// NSDate over CF dates, on the stand-in wall clock (which a test can make follow its virtual
// clock). Dates are autoreleased CF dates.

#include <standin/cf.h>
#include <standin/cocoa/foundation.h>

enum NSComparisonResult : SInt32 {
    NSOrderedAscending = -1,
    NSOrderedSame = 0,
    NSOrderedDescending = 1,
};

class NSDate {
public:
    static CFDateRef date();
    static CFDateRef dateWithTimeIntervalSinceNow(double seconds);
    // Negative for a date in the past.
    static double timeIntervalSinceNow(CFDateRef date);
    static NSComparisonResult compare(CFDateRef date, CFDateRef other);
};
