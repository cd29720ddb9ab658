// Fuzzes the configuration record as it arrives from the server: it is either refused with
// a reason or read, and a record that was read writes a text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "game/services/ModelConfigGameServer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto record = ModelConfigGameServer::FromJson(text, &error);
    if (!record) {
        fuzz::CheckRefusal(error);
        return 0;
    }
    const std::string again = record->ToJson();
    auto back = ModelConfigGameServer::FromJson(again, &error);
    if (!back || back->ToJson() != again) std::abort();
    return 0;
}
