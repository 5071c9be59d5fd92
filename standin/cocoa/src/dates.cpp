/*
 * Builds autoreleased CF dates offset from the current absolute time, measures their distance from
 * now and orders two dates.
 */
#include "standin/cocoa/dates.h"

#include "standin/cocoa.h"

CFDateRef NSDate::date()
{
    return dateWithTimeIntervalSinceNow(0);
}

CFDateRef NSDate::dateWithTimeIntervalSinceNow(double seconds)
{
    return static_cast<CFDateRef>(NSAutorelease(CFDateCreate(nullptr, CFAbsoluteTimeGetCurrent() + seconds)));
}

double NSDate::timeIntervalSinceNow(CFDateRef date)
{
    return date ? CFDateGetAbsoluteTime(date) - CFAbsoluteTimeGetCurrent() : 0;
}

NSComparisonResult NSDate::compare(CFDateRef date, CFDateRef other)
{
    // A null date counts as absolute time 0, so it sorts before any real date.
    double a = date ? CFDateGetAbsoluteTime(date) : 0;
    double b = other ? CFDateGetAbsoluteTime(other) : 0;
    return a < b ? NSOrderedAscending : a > b ? NSOrderedDescending : NSOrderedSame;
}
