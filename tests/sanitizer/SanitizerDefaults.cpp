// Default options of AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer for every program
// of the sanitizer build (the program, the tests, the fuzz targets). Compiled in only there. Being
// part of the programs themselves, the options hold however a program is started: by ctest, by
// the test discovery after linking, or as a child process of a test. Options given in the
// environment (ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS) still override them.
//
// The leak suppressions name only Qt's and the system libraries' own allocations that live until
// the process ends (font caches, plugin loaders, thread-local data); a leak with our code on its
// stack is never suppressed.

#ifndef QD_LSAN_SUPPRESSIONS
#error "QD_LSAN_SUPPRESSIONS must name the suppression file"
#endif

extern "C" {

__attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:check_initialization_order=1:"
           "detect_stack_use_after_return=1:handle_abort=1";
}

__attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "suppressions=" QD_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

} // extern "C"
