#pragma once
// The four addresses of a submission, settings of the form: keys of its user defaults registered
// from the bundle's property list "RegistrationAddresses", so an install tree or a user can set
// them. And the rule for using one: personal data goes only over https, or plain http to this
// machine.

#include <standin/cocoa.h>

extern const CFStringRef VoProductPageAddressKey;    // "ProductPageAddress"
extern const CFStringRef VoRedirectFolderAddressKey; // "RedirectFolderAddress"
extern const CFStringRef VoServiceBaseAddressKey;    // "ServiceBaseAddress"
extern const CFStringRef VoRegistrationMailboxKey;   // "RegistrationMailbox"

// Registers the bundle's "RegistrationAddresses.plist" in the defaults; NO when it is missing or
// not a dictionary.
BOOL VoRegisterRegistrationAddresses(CFStringRef resourcePath);
// The setting's text; an empty string when it is not a string. Autoreleased or constant.
CFStringRef VoRegistrationAddress(CFStringRef key);

// https with a host, or http to a loopback host ("localhost", 127.0.0.0/8, [::1]).
BOOL VoIsPermittedRegistrationAddress(CFStringRef address);

// The XML-RPC endpoint: the first line of "<product code>.mrpc", else of "default.mrpc", read
// from the redirect folder, else the service base; "/" and the protocol version follow. An
// endpoint file counts as unreadable when the folder's address is not permitted, the read fails
// or its status is not 2xx. Reads synchronously. Autoreleased.
CFStringRef VoRegistrationEndpoint(CFStringRef redirectFolder, CFStringRef serviceBase, CFStringRef productCode);
