// The registration form: a document-based application of its own.

#include <standin/cocoa.h>

int main(int argc, const char** argv) { return NSApplicationMain(argc, argv); }
