/*
 * Gives the form window a fixed localized title and ignores the document's display name.
 */
#include "VoWindowController.h"

CFStringRef VoWindowController::windowTitleForDocumentDisplayName(CFStringRef)
{
    NSBundle* bundle = NSBundle::mainBundle();
    return bundle ? bundle->localizedStringForKey(CFSTR("Product Registration"), CFSTR(""), nullptr)
                  : CFSTR("Product Registration");
}
