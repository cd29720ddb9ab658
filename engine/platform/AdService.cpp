#include "engine/platform/AdService.h"

#include "engine/core/World.h"
#include "engine/core/WorldService.h"
#include "engine/platform/LocalAdNetwork.h"

namespace engine {
namespace {

// Keeps the world's ad service; the local network is made only when nothing else was installed.
class AdServiceHost : public WorldService {
public:
    explicit AdServiceHost(World& world) : WorldService(world) {}
    std::unique_ptr<AdService> service;
};

}  // namespace

AdService& AdService::For(World& world) {
    auto& host = world.Service<AdServiceHost>();
    if (!host.service) host.service = std::make_unique<LocalAdNetwork>(world);
    return *host.service;
}

void AdService::Install(World& world, std::unique_ptr<AdService> service) {
    world.Service<AdServiceHost>().service = std::move(service);
}

}  // namespace engine
