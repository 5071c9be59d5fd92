/*
 * Turns a load error code into a fixed English sentence for display, one sentence for each listed
 * code.
 */
#include <standin/url.h>

namespace standin::url {

std::string Describe(int code)
{
    switch (code) {
    case kNoError: return "No error.";
    case kCancelled: return "The request was cancelled.";
    case kTimedOut: return "The request timed out.";
    case kUnsupportedURL: return "The URL is not supported.";
    case kCannotFindHost: return "The host could not be found.";
    case kCannotConnectToHost: return "Could not connect to the host.";
    case kNetworkConnectionLost: return "The network connection was lost.";
    case kTooManyRedirects: return "Too many redirects.";
    case kSecureConnectionRequired: return "A secure connection is required for this host.";
    case kDataLengthExceedsMaximum: return "The response is too long.";
    case kSecureConnectionFailed: return "A secure connection could not be made.";
    case kServerCertificateUntrusted: return "The server's certificate is not trusted.";
    }
    // Any other value, such as an unlisted or negative code, falls through to this generic
    // sentence, so the result is never empty.
    return "The URL could not be loaded.";
}

}
