/*
 * Builds jagged, forked bolts and turns the live ones into one ribbon mesh. Trigger creates a bolt
 * by repeatedly splitting segments and stores it in bolts_; Update ages that list, drops expired
 * bolts and may trigger a new one; Collect rebuilds mesh_ from whatever is left. A bolt's shape is
 * fixed once made, so later changes to the chaos or fork settings affect only new bolts, while
 * width, colour and intensity are read at each draw.
 */
#include "engine/fx/LightningBoltEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"

namespace engine {

LightningBoltEmitter::LightningBoltEmitter() : mesh_(std::make_shared<Mesh>()) { mesh_->dynamic = true; }
// Copies settings only: the new emitter has no bolts, an unseeded generator and its own mesh,
// because Collect overwrites the mesh and sharing one would mix two emitters' geometry.
LightningBoltEmitter::LightningBoltEmitter(const LightningBoltEmitter& o)
    : Drawable(o), generations(o.generations), chaosFactor(o.chaosFactor), forkChance(o.forkChance), lifetime(o.lifetime),
      width(o.width), glowWidth(o.glowWidth), coreColor(o.coreColor), glowColor(o.glowColor), intensity(o.intensity),
      repeatInterval(o.repeatInterval), startPosition(o.startPosition), endPosition(o.endPosition), randomSeed(o.randomSeed),
      materialRef(o.materialRef), mesh_(std::make_shared<Mesh>()) {
    mesh_->dynamic = true;
}
LightningBoltEmitter::~LightningBoltEmitter() = default;

void LightningBoltEmitter::Trigger() {
    const Transform* t = transform();
    Trigger(t ? t->TransformPoint(startPosition) : startPosition, t ? t->TransformPoint(endPosition) : endPosition);
}

void LightningBoltEmitter::Trigger(const Vector3& from, const Vector3& to) {
    if (!seeded_) {
        // Seeding happens once, on the first bolt, so changing randomSeed afterwards has no
        // effect. With 0 the object's index gives the seed.
        random_.Seed(randomSeed ? static_cast<uint32_t>(randomSeed) : GetId().index * 747796405u + 7);
        seeded_ = true;
    }
    Bolt bolt;
    // The floor keeps age / lifetime in Collect from dividing by zero.
    bolt.lifetime = std::max(1e-3f, lifetime);
    std::vector<Segment>* segsOut = &split_[0];
    std::vector<Segment>& first = *segsOut;
    first.clear();
    first.push_back({from, to, 1.0f});
    const int rounds = std::clamp(generations, 0, 10);
    // Taken from the whole bolt's length, then halved per round: a length of 5 with chaosFactor
    // 0.15 gives 0.75, 0.375 and so on. An unforked bolt ends with 2^rounds segments, 64 for 6
    // rounds.
    float offset = chaosFactor * glm::distance(from, to);
    for (int g = 0; g < rounds; ++g) {
        const std::vector<Segment>& segs = *segsOut;
        // The two buffers swap roles each round, so segs is never appended to while it is being
        // read.
        std::vector<Segment>& next = segsOut == &split_[0] ? split_[1] : split_[0];
        next.clear();
        for (const Segment& s : segs) {
            const Vector3 d = s.b - s.a;
            const float len = glm::length(d);
            if (len < 1e-5f) {
                next.push_back(s);
                continue;
            }
            const Vector3 dir = d / len;
            // A random direction across the segment.
            Vector3 side = glm::cross(dir, random_.OnUnitSphere());
            // A random vector nearly parallel to the segment gives a cross product near zero,
            // which normalize would blow up; a fixed axis replaces it.
            if (glm::dot(side, side) < 1e-6f) side = glm::cross(dir, Vector3(0, 1, 0.3f));
            side = glm::normalize(side);
            const Vector3 mid = (s.a + s.b) * 0.5f + side * random_.Range(-offset, offset) * (s.brightness < 1 ? 0.7f : 1.0f);
            next.push_back({s.a, mid, s.brightness});
            next.push_back({mid, s.b, s.brightness});
            // Forks branch from the main channel's early generations and thin out later.
            if (g < rounds - 1 && random_.Value() < forkChance * (s.brightness >= 1 ? 1.0f : 0.4f)) {
                const Vector3 along = glm::normalize(mid - s.a);
                const Vector3 spread = glm::normalize(along + side * random_.Range(-0.9f, 0.9f) + random_.OnUnitSphere() * 0.3f);
                next.push_back({mid, mid + spread * len * random_.Range(0.5f, 0.9f), s.brightness * 0.5f});
            }
        }
        segsOut = &next;
        offset *= 0.5f;
    }
    bolt.segments.assign(segsOut->begin(), segsOut->end());
    bolts_.push_back(std::move(bolt));
}

void LightningBoltEmitter::OnEnable() {
    Drawable::OnEnable();
    sinceRepeat_ = repeatInterval;  // a repeating emitter fires on its first frame
}

void LightningBoltEmitter::OnDisable() {
    Drawable::OnDisable();
    bolts_.clear();
    sinceRepeat_ = 0;
}

void LightningBoltEmitter::Update() {
    World* w = world();
    if (!w) return;
    const float dt = w->time.deltaTime;
    for (auto& b : bolts_) b.age += dt;
    // Expired bolts go before a new one is made, so the new bolt is first drawn at age 0.
    std::erase_if(bolts_, [](const Bolt& b) { return b.age >= b.lifetime; });
    if (repeatInterval > 0) {
        sinceRepeat_ += dt;
        if (sinceRepeat_ >= repeatInterval) {
            // Keeps the remainder so the rhythm doesn't drift. A frame spanning several intervals
            // still fires one bolt: 2.5 with an interval of 1 leaves 0.5.
            sinceRepeat_ = std::fmod(sinceRepeat_, repeatInterval);
            Trigger();
        }
    }
}

void LightningBoltEmitter::Collect(const ViewInfo& view, std::vector<DrawItem>& out) {
    const auto& mat = materialRef.Get();
    if (!mat || bolts_.empty()) return;
    Mesh& m = *mesh_;
    m.positions.clear(), m.normals.clear(), m.uvs.clear(), m.colors.clear(), m.indices.clear();
    for (const Bolt& b : bolts_) {
        const float k = b.age / b.lifetime;
        // A bright flash that fades out with a flicker.
        const float fade = (1.0f - k) * (1.0f - k) * (0.75f + 0.25f * std::cos(b.age * 90.0f));
        for (const Segment& s : b.segments) {
            const float bright = s.brightness * fade * intensity;
            const Color glow(glowColor.r * bright, glowColor.g * bright, glowColor.b * bright, 0.5f * glowColor.a);
            const Color core(coreColor.r * bright, coreColor.g * bright, coreColor.b * bright, coreColor.a);
            const float w = width * (0.4f + 0.6f * s.brightness);
            // Forks mean the segments don't form a single chain, so each is its own two-point
            // ribbon.
            AppendRibbon(m, {s.a, s.b}, {w * glowWidth, w * glowWidth}, {glow, glow}, view);
            AppendRibbon(m, {s.a, s.b}, {w, w}, {core, core}, view);
        }
    }
    m.MarkChanged();
    DrawItem item;
    item.mesh = &m;
    item.material = mat.get();
    item.sortPosition = m.bounds().center;
    item.sortingOrder = sortingOrder;
    out.push_back(item);
}

}  // namespace engine
