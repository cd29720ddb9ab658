// Test entry point: quiet engine logging unless a test asks to see it, and make the
// output folder for pictures and reports that tests leave behind.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace {
// Under the leak checker the GL driver stays loaded to the end: it leaves a few blocks
// behind on purpose, and only a driver that is still loaded can be named, so that
// tests/lsan.supp can suppress exactly its allocations and nothing else.
void KeepGlDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0", "libgallium_dri.so",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        (void)dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
}
}  // namespace

int main(int argc, char** argv) {
    KeepGlDriverLoaded();
    testing::InitGoogleTest(&argc, argv);
    std::filesystem::create_directories(RUINBOX_TEST_OUT);
    engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
    engine::Log::SetConsoleLevel(engine::LogLevel::Warn);
    return RUN_ALL_TESTS();
}
