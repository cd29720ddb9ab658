// Test entry point: quiet engine logging unless a test asks to see it, and make the
// output folder for pictures and reports that tests leave behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::filesystem::create_directories(RUINBOX_TEST_OUT);
    engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
    engine::Log::SetConsoleLevel(engine::LogLevel::Warn);
    return RUN_ALL_TESTS();
}
