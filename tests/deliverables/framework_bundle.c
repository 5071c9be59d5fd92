/* framework_bundle LIBRARY: loads the Hudlet framework library and asks it for its own bundle, which
 * it looks for where the library lies. Exit status 0 when found; the framework throws (and the
 * program aborts) when not. */

#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: framework_bundle LIBRARY\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "framework_bundle: %s\n", dlerror());
        return 1;
    }
    /* Trelvo::FeedbackBundle() */
    void* (*feedbackBundle)(void) = (void* (*)(void))dlsym(library, "_ZN6Trelvo14FeedbackBundleEv");
    if (!feedbackBundle || !feedbackBundle()) {
        fprintf(stderr, "framework_bundle: no bundle\n");
        return 1;
    }
    printf("bundle found\n");
    return 0;
}
