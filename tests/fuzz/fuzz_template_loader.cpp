// Fuzzes the template loader with arbitrary JSON against the real component registry: a
// template either loads or is refused with an error; one that loads is instantiated,
// stepped and destroyed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
    RegisterShellComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::World world;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto t = engine::Template::ParseText(text, "fuzz.json", error);
    if (!t) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    engine::GameObject* obj = SimplePool::Spawn(t.get(), {0, 0, 0}, engine::math::identity);
    world.Step(1 / 60.0f);
    SimplePool::Despawn(obj);
    world.Step(1 / 60.0f);
    SimplePool::Reset();
    for (engine::GameObject* root : std::vector<engine::GameObject*>(world.rootObjects())) world.Destroy(root);
    world.Step(1 / 60.0f);
    return 0;
}
