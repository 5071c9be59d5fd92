/*
 * Accepts a format whose only specifiers are %@ and %%, with at most `objects` uses of %@; for
 * example, "%@ of %@" needs two.
 */
#include "ObjectFormat.h"

bool IsObjectFormat(CFStringRef format, int objects)
{
    if (!format)
        return false;
    const CFIndex length = CFStringGetLength(format);
    int used = 0;
    for (CFIndex i = 0; i < length; ++i) {
        if (CFStringGetCharacterAtIndex(format, i) != u'%')
            continue;
        // A lone trailing % fails.
        if (i + 1 >= length)
            return false;
        const UniChar next = CFStringGetCharacterAtIndex(format, ++i);
        if (next == u'@')
            ++used;
        else if (next != u'%')
            return false;
    }
    return used <= objects;
}
