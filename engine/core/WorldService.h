// A per-world system (physics, tweens, renderer, UI input...) that the world owns and
// calls at fixed points of the frame. Modules outside core hook into the frame this way,
// so core never needs to know them:
//
//   class TweenManager : public engine::WorldService {
//   public:
//       explicit TweenManager(engine::World& w) : WorldService(w) { w.Subscribe(Phase::Tweens, this); }
//       void OnPhase(Phase phase) override { Advance(); }
//   };
//   auto& tweens = world.Service<TweenManager>();   // created on first use
#pragma once

namespace engine {

class World;

// The points of the frame, in the order they run (see World::Step).
enum class Phase {
    Input,          // pointer and keys for this frame, UI hit-test
    FixedStep,      // once per fixed step of scaled time (physics)
    Tweens,         // after Update and routines
    Animation,      // after LateUpdate
    Render,
    SceneLoaded,    // after a scene's objects were created and activated
    EndOfFrame,
    Count
};

class WorldService {
public:
    explicit WorldService(World& world) : world_(world) {}
    virtual ~WorldService() = default;
    WorldService(const WorldService&) = delete;
    WorldService& operator=(const WorldService&) = delete;

    virtual void OnPhase(Phase) {}
    World& world() const { return world_; }

private:
    World& world_;
};

}  // namespace engine
