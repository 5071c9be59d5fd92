// A library that is no plug-in: it has no GetPlugIn.
extern "C" __attribute__((visibility("default"))) int NotAPlugIn() { return 0; }
