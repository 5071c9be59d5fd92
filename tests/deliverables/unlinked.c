/* A library that calls the platform without linking it: what the loadability check must catch. */
extern const void* kCFRunLoopDefaultMode;
extern void CFRunLoopStop(const void* loop);

void StopSomething(void) { CFRunLoopStop(kCFRunLoopDefaultMode); }
