// Lightning: each Trigger makes one jagged, forked bolt between two world points that
// flashes and fades over `lifetime`. The main channel is built by `generations` rounds of
// midpoint displacement (each round halves the segments and the offset); forks branch off
// midpoints with `forkChance` and are thinner and dimmer. Drawn as a bright core inside a
// wide additive glow of `glowColor`.
//
//   emitter->Trigger(from, to);              // one bolt now
//   emitter->repeatInterval = 1;             // or: one bolt every second between
//   emitter->startPosition / endPosition     // two points local to the object
#pragma once

#include <memory>
#include <vector>

#include "engine/fx/FxTypes.h"
#include "engine/render/Drawable.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

class LightningBoltEmitter : public Drawable {
public:
    LightningBoltEmitter();
    LightningBoltEmitter(const LightningBoltEmitter& other);
    ~LightningBoltEmitter() override;

    int generations = 6;
    float chaosFactor = 0.15f;   // sideways offset as a fraction of a segment's length
    float forkChance = 0.35f;
    float lifetime = 0.25f;
    float width = 0.06f;         // the core; the glow is glowWidth times wider
    float glowWidth = 6.0f;
    Color coreColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color glowColor{0.45f, 0.6f, 1.0f, 1.0f};
    float intensity = 3.0f;      // above 1 reaches the bloom
    float repeatInterval = 0;    // > 0: Trigger() by itself this often
    Vector3 startPosition{0, 5, 0}, endPosition{0, 0, 0};  // local, for Trigger() and repeats
    int randomSeed = 0;
    MaterialRef materialRef{std::string("Materials/LightningGlow")};

    void Trigger(const Vector3& worldStart, const Vector3& worldEnd);
    void Trigger();  // between startPosition and endPosition
    int activeBoltCount() const { return static_cast<int>(bolts_.size()); }
    void Clear() { bolts_.clear(); }

    struct Segment {
        Vector3 a, b;
        float brightness;  // 1 for the main channel
    };
    struct Bolt {
        std::vector<Segment> segments;
        float age = 0, lifetime = 0.25f;
    };
    const std::vector<Bolt>& bolts() const { return bolts_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Collect(const ViewInfo& view, std::vector<DrawItem>& out) override;

private:
    std::vector<Bolt> bolts_;
    // The two generations a bolt is split between while it is made, kept so a bolt costs
    // one allocation (its own segments) instead of one per generation.
    std::vector<Segment> split_[2];
    std::shared_ptr<Mesh> mesh_;
    FxRandom random_;
    bool seeded_ = false;
    float sinceRepeat_ = 0;
};

}  // namespace engine
