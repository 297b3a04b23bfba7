// The libFuzzer entry of one fuzz target: QD_FUZZ_CHECK names its check (FuzzChecks.h). A fault the
// check reports is a crash for libFuzzer, which then keeps the input and stops.
#include "FuzzChecks.h"

#include <cstdio>
#include <cstdlib>

#ifdef QD_FUZZ_APPLICATION
#include <QApplication>

// Targets that show a window get the application object first, on the offscreen platform.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string why = qd::fuzz::QD_FUZZ_CHECK(data, size);
    if (!why.empty()) {
        std::fprintf(stderr, "\nfault found: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
