// The options of a test built with ThreadSanitizer beside Qt and the stack's
// libraries, which are built without it: races are looked for only in the
// code built with it, where the accesses of those libraries do not show.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}
