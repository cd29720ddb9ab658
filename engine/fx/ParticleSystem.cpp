#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"

namespace engine {

ParticleSystem::ParticleSystem() : mesh_(std::make_shared<Mesh>()) { mesh_->dynamic = true; }

// A copy starts fresh: same settings, no particles, its own mesh.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Drawable(o), duration(o.duration), loop(o.loop), playOnAwake(o.playOnAwake), startLifetime(o.startLifetime),
      startSize(o.startSize), startSpeed(o.startSpeed), startColor(o.startColor), rateOverTime(o.rateOverTime),
      bursts(o.bursts), shape(o.shape), radius(o.radius), angle(o.angle), gravityModifier(o.gravityModifier),
      sizeOverLifetime(o.sizeOverLifetime), colorOverLifetime(o.colorOverLifetime), simulationSpace(o.simulationSpace),
      maxParticles(o.maxParticles), randomSeed(o.randomSeed), materialRef(o.materialRef), mesh_(std::make_shared<Mesh>()) {
    mesh_->dynamic = true;
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::OnEnable() {
    Drawable::OnEnable();
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Drawable::OnDisable();
    Stop();
    Clear();
}

void ParticleSystem::Play() {
    if (!seeded_) {
        random_.Seed(randomSeed ? static_cast<uint32_t>(randomSeed) : GetId().index * 2654435761u + 1);
        seeded_ = true;
    }
    if (!emitting_) {
        time_ = 0;
        emitDebt_ = 0;
        nextBurst_ = 0;
        std::sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
    }
    playing_ = emitting_ = true;
}

void ParticleSystem::Stop() {
    emitting_ = false;
    playing_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
    if (!seeded_) Play(), Stop();
    Spawn(count);
}

void ParticleSystem::Update() {
    // Most pooled effects sit finished between uses; an idle system has nothing to step.
    if (!playing_ && !emitting_ && particles_.empty()) return;
    if (World* w = world()) Simulate(w->time.deltaTime);
}

void ParticleSystem::Spawn(int count) {
    // Most steps of a steady rate emit nothing: skip the pose and cone set-up for them.
    const size_t first = particles_.size();
    if (count <= 0 || static_cast<int>(first) >= maxParticles) return;
    const size_t n = static_cast<size_t>(std::min(count, maxParticles - static_cast<int>(first)));
    const Transform* t = transform();
    const bool worldSpace = simulationSpace == SimulationSpace::World && t;
    // The pose only for world-space particles, the cone's slope only for a cone.
    const Matrix4 toWorld = worldSpace ? t->localToWorldMatrix() : Matrix4(1.0f);
    const float tanAngle = shape == ParticleShape::Cone ? std::tan(glm::radians(std::clamp(angle, 0.0f, 89.0f))) : 0.0f;
    particles_.resize(first + n);
    for (size_t i = first; i < first + n; ++i) {
        Vector3 pos(0.0f), dir(0, 0, 1);
        switch (shape) {
            case ParticleShape::Sphere:
                dir = random_.OnUnitSphere();
                pos = dir * (radius * std::cbrt(random_.Value()));
                break;
            case ParticleShape::Cone: {
                const Vector2 d = random_.InsideUnitCircle();
                pos = Vector3(d * radius, 0);
                dir = glm::normalize(Vector3(d * tanAngle, 1.0f));
                break;
            }
            case ParticleShape::Circle: {
                const Vector2 d = random_.InsideUnitCircle();
                pos = Vector3(d * radius, 0);
                const float l = glm::length(d);
                dir = l > 1e-4f ? Vector3(d / l, 0) : Vector3(1, 0, 0);
                break;
            }
        }
        Particle& p = particles_[i];
        p.velocity = dir * startSpeed.Evaluate(random_);
        p.position = pos;
        if (worldSpace) {
            p.position = Vector3(toWorld * Vector4(pos, 1));
            p.velocity = Vector3(toWorld * Vector4(p.velocity, 0));
        }
        p.age = 0;
        p.lifetime = std::max(1e-3f, startLifetime.Evaluate(random_));
        p.size = startSize.Evaluate(random_);
        p.color = startColor.Evaluate(random_);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move; dead particles are swapped out (order does not matter for additive).
    Vector3 gravity(0.0f);
    if (gravityModifier != 0) {
        Vector3 g = world() ? world()->sceneSettings.gravity : Vector3(0, -9.81f, 0);
        if (simulationSpace == SimulationSpace::Local && transform()) g = transform()->InverseTransformDirection(g);
        gravity = g * gravityModifier * dt;
    }
    // A particle that dies takes the last one's place and is stepped in that slot; the list
    // is cut to the survivors once, after the loop.
    Particle* live = particles_.data();
    size_t n = particles_.size();
    for (size_t i = 0; i < n;) {
        Particle& p = live[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = live[--n];
            continue;
        }
        p.velocity += gravity;
        p.position += p.velocity * dt;
        ++i;
    }
    particles_.resize(n);
    if (!emitting_) {
        if (particles_.empty()) playing_ = false;
        return;
    }
    // Emission over this step, cycle by cycle so a long step in a looping system keeps count.
    float remaining = dt;
    while (remaining > 0 && emitting_) {
        const float cycleDuration = std::max(1e-3f, duration);
        const float step = std::min(remaining, cycleDuration - time_);
        const float end = time_ + step;
        emitDebt_ += rateOverTime * step;
        const int n = static_cast<int>(emitDebt_);
        emitDebt_ -= n;
        Spawn(n);
        while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= end) Spawn(bursts[nextBurst_++].count);
        time_ = end;
        remaining -= step;
        if (time_ >= cycleDuration - 1e-6f) {
            if (loop) {
                time_ = 0;
                nextBurst_ = 0;
            } else {
                emitting_ = false;
                if (particles_.empty()) playing_ = false;
            }
        }
        if (step <= 0) break;
    }
}

void ParticleSystem::Collect(const ViewInfo& view, std::vector<DrawItem>& out) {
    const auto& mat = materialRef.Get();
    if (!mat || particles_.empty()) return;
    Mesh& m = *mesh_;
    const size_t n = particles_.size();
    m.positions.resize(n * 4);
    m.uvs.resize(n * 4);
    m.colors.resize(n * 4);
    m.normals.resize(n * 4);
    m.indices.resize(n * 6);
    const Matrix4 toWorld = (simulationSpace == SimulationSpace::Local && transform()) ? transform()->localToWorldMatrix()
                                                                                        : Matrix4(1.0f);
    const bool local = simulationSpace == SimulationSpace::Local;
    const float scale = local && transform() ? transform()->lossyScale().x : 1.0f;
    const Vector3 toEye = -view.forward;
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles_[i];
        const float k = p.age / p.lifetime;
        const float size = p.size * (sizeOverLifetime.x + (sizeOverLifetime.y - sizeOverLifetime.x) * k) * scale * 0.5f;
        const Color over = Lerp(colorOverLifetime.min, colorOverLifetime.max, k);
        const Color c(p.color.r * over.r, p.color.g * over.g, p.color.b * over.b, p.color.a * over.a);
        const Vector3 centre = local ? Vector3(toWorld * Vector4(p.position, 1)) : p.position;
        const Vector3 r = view.right * size, u = view.up * size;
        const size_t v = i * 4;
        m.positions[v] = centre - r - u;
        m.positions[v + 1] = centre + r - u;
        m.positions[v + 2] = centre + r + u;
        m.positions[v + 3] = centre - r + u;
        m.uvs[v] = {0, 0}, m.uvs[v + 1] = {1, 0}, m.uvs[v + 2] = {1, 1}, m.uvs[v + 3] = {0, 1};
        m.colors[v] = m.colors[v + 1] = m.colors[v + 2] = m.colors[v + 3] = c;
        m.normals[v] = m.normals[v + 1] = m.normals[v + 2] = m.normals[v + 3] = toEye;
        const uint32_t b = static_cast<uint32_t>(v);
        uint32_t* idx = &m.indices[i * 6];
        idx[0] = b, idx[1] = b + 1, idx[2] = b + 2, idx[3] = b, idx[4] = b + 2, idx[5] = b + 3;
    }
    m.MarkChanged();
    DrawItem item;
    item.mesh = &m;
    item.material = mat.get();
    item.sortPosition = transform() ? transform()->position() : Vector3(0.0f);
    item.sortingOrder = sortingOrder;
    out.push_back(item);
}

}  // namespace engine
