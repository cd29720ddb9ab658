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

void ParticleSystem::Clear() { particles_.count = 0; }

void ParticleSystem::Emit(int count) {
    if (!seeded_) Play(), Stop();
    Spawn(count);
}

void ParticleSystem::Update() {
    // Most pooled effects sit finished between uses; an idle system has nothing to step.
    if (!playing_ && !emitting_ && particles_.count == 0) return;
    if (World* w = gameObject()->world()) Simulate(w->time.deltaTime);
}

namespace {

// The per-field loops, as functions of their own so the arrays are known not to overlap
// and the loops vectorise. Age returns how many reached their lifetime.
size_t Age(float* __restrict age, const float* __restrict lifetime, size_t n, float dt) {
    size_t dying = 0;
    for (size_t i = 0; i < n; ++i) {
        age[i] += dt;
        dying += age[i] >= lifetime[i] ? 1 : 0;
    }
    return dying;
}

// One axis: the velocity takes the step's gravity, then the position the velocity.
void Move(float* __restrict position, float* __restrict velocity, size_t n, float gravity, float dt) {
    for (size_t i = 0; i < n; ++i) {
        velocity[i] += gravity;
        position[i] += velocity[i] * dt;
    }
}

}  // namespace

void ParticleSystem::Store::Resize(size_t n) {
    if (n > capacity) {
        // Grown in steps so a steady emitter settles on its buffer and stops allocating.
        const size_t room = std::max({n, capacity * 2, size_t(8)});
        std::vector<float> grown(room * kFields);
        for (size_t f = 0; f < kFields; ++f)
            std::copy_n(buffer.data() + f * capacity, count, grown.data() + f * room);
        buffer.swap(grown);
        capacity = room;
        float** fields[kFields] = {&px, &py, &pz, &vx, &vy, &vz, &age, &lifetime, &size};
        for (size_t f = 0; f < kFields; ++f) *fields[f] = buffer.data() + f * capacity;
        color.resize(room);
    }
    count = n;
}

void ParticleSystem::Store::Move(size_t from, size_t to) {
    px[to] = px[from], py[to] = py[from], pz[to] = pz[from];
    vx[to] = vx[from], vy[to] = vy[from], vz[to] = vz[from];
    age[to] = age[from], lifetime[to] = lifetime[from], size[to] = size[from];
    color[to] = color[from];
}

std::vector<ParticleSystem::Particle> ParticleSystem::particles() const {
    const Store& s = particles_;
    std::vector<Particle> out(s.count);
    for (size_t i = 0; i < s.count; ++i)
        out[i] = {{s.px[i], s.py[i], s.pz[i]}, {s.vx[i], s.vy[i], s.vz[i]}, s.age[i], s.lifetime[i], s.size[i], s.color[i]};
    return out;
}

void ParticleSystem::Spawn(int count) {
    // Most steps of a steady rate emit nothing: skip the pose and cone set-up for them.
    const size_t first = particles_.count;
    if (count <= 0 || static_cast<int>(first) >= maxParticles) return;
    const size_t n = static_cast<size_t>(std::min(count, maxParticles - static_cast<int>(first)));
    particles_.Resize(first + n);
    switch (shape) {
        case ParticleShape::Sphere: SpawnShaped<ParticleShape::Sphere>(first, n); break;
        case ParticleShape::Cone: SpawnShaped<ParticleShape::Cone>(first, n); break;
        case ParticleShape::Circle: SpawnShaped<ParticleShape::Circle>(first, n); break;
    }
}

// One loop per shape, with the settings' constant-or-random choices made once: the draws
// still come in the same order per particle (shape, speed, lifetime, size, colour).
template <ParticleShape S>
void ParticleSystem::SpawnShaped(size_t first, size_t n) {
    const Transform* t = transform();
    const bool worldSpace = simulationSpace == SimulationSpace::World && t;
    // The pose only for world-space particles, the cone's slope only for a cone.
    const Matrix4 toWorld = worldSpace ? t->localToWorldMatrix() : Matrix4(1.0f);
    // The cone's slope, once for the whole spawn.
    const float tanAngle = S == ParticleShape::Cone ? std::tan(glm::radians(std::clamp(angle, 0.0f, 89.0f))) : 0.0f;
    const bool speedRandom = startSpeed.min != startSpeed.max, lifeRandom = startLifetime.min != startLifetime.max,
               sizeRandom = startSize.min != startSize.max, colorRandom = !(startColor.min == startColor.max);
    const float constLife = std::max(1e-3f, startLifetime.min);
    Store& s = particles_;
    for (size_t i = first; i < first + n; ++i) {
        Vector3 pos(0.0f), dir(0, 0, 1);
        if constexpr (S == ParticleShape::Sphere) {
            dir = random_.OnUnitSphere();
            pos = dir * (radius * std::cbrt(random_.Value()));
        } else if constexpr (S == ParticleShape::Cone) {
            const Vector2 d = random_.InsideUnitCircle();
            pos = Vector3(d * radius, 0);
            dir = glm::normalize(Vector3(d * tanAngle, 1.0f));
        } else {
            const Vector2 d = random_.InsideUnitCircle();
            pos = Vector3(d * radius, 0);
            const float l = glm::length(d);
            dir = l > 1e-4f ? Vector3(d / l, 0) : Vector3(1, 0, 0);
        }
        Vector3 velocity = dir * (speedRandom ? random_.Range(startSpeed.min, startSpeed.max) : startSpeed.min);
        if (worldSpace) {
            pos = Vector3(toWorld * Vector4(pos, 1));
            velocity = Vector3(toWorld * Vector4(velocity, 0));
        }
        s.px[i] = pos.x, s.py[i] = pos.y, s.pz[i] = pos.z;
        s.vx[i] = velocity.x, s.vy[i] = velocity.y, s.vz[i] = velocity.z;
        s.age[i] = 0;
        s.lifetime[i] = lifeRandom ? std::max(1e-3f, random_.Range(startLifetime.min, startLifetime.max)) : constLife;
        s.size[i] = sizeRandom ? random_.Range(startSize.min, startSize.max) : startSize.min;
        s.color[i] = colorRandom ? Lerp(startColor.min, startColor.max, random_.Value()) : startColor.min;
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    Vector3 gravity(0.0f);
    if (gravityModifier != 0) {
        GameObject* go = gameObject();
        World* w = go ? go->world() : nullptr;
        Vector3 g = w ? w->sceneSettings.gravity : Vector3(0, -9.81f, 0);
        if (simulationSpace == SimulationSpace::Local && go) g = go->transform().InverseTransformDirection(g);
        gravity = g * gravityModifier * dt;
    }
    // Age and move every particle, the dying ones too (their values are dropped), in
    // branch-free loops over the field arrays.
    Store& s = particles_;
    size_t n = s.count;
    size_t dying = Age(s.age, s.lifetime, n, dt);
    Move(s.px, s.vx, n, gravity.x, dt);
    Move(s.py, s.vy, n, gravity.y, dt);
    Move(s.pz, s.vz, n, gravity.z, dt);
    // A particle that died takes the last one's place (order does not matter for additive,
    // but the pictures depend on it staying the same).
    const float* age = s.age;
    const float* lifetime = s.lifetime;
    for (size_t i = 0; dying > 0 && i < n;) {
        if (age[i] >= lifetime[i]) {
            s.Move(--n, i);
            --dying;
            continue;
        }
        ++i;
    }
    s.count = n;
    if (!emitting_) {
        if (n == 0) playing_ = false;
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
                if (particles_.count == 0) playing_ = false;
            }
        }
        if (step <= 0) break;
    }
}

void ParticleSystem::Collect(const ViewInfo& view, std::vector<DrawItem>& out) {
    const auto& mat = materialRef.Get();
    const Store& s = particles_;
    if (!mat || s.count == 0) return;
    Mesh& m = *mesh_;
    const size_t n = s.count;
    m.positions.resize(n * 4);
    m.uvs.resize(n * 4);
    m.colors.resize(n * 4);
    m.normals.resize(n * 4);
    m.indices.resize(n * 6);
    // A quad's corner uvs and its indices depend on its slot alone: only slots past those
    // the last draw had get them (a shrunk mesh keeps its first slots' values).
    for (size_t i = quadsFilled_; i < n; ++i) {
        const size_t v = i * 4;
        m.uvs[v] = {0, 0}, m.uvs[v + 1] = {1, 0}, m.uvs[v + 2] = {1, 1}, m.uvs[v + 3] = {0, 1};
        const uint32_t b = static_cast<uint32_t>(v);
        uint32_t* idx = &m.indices[i * 6];
        idx[0] = b, idx[1] = b + 1, idx[2] = b + 2, idx[3] = b, idx[4] = b + 2, idx[5] = b + 3;
    }
    quadsFilled_ = n;
    const Matrix4 toWorld = (simulationSpace == SimulationSpace::Local && transform()) ? transform()->localToWorldMatrix()
                                                                                        : Matrix4(1.0f);
    const bool local = simulationSpace == SimulationSpace::Local;
    const float scale = local && transform() ? transform()->lossyScale().x : 1.0f;
    const Vector3 toEye = -view.forward;
    for (size_t i = 0; i < n; ++i) {
        const float k = s.age[i] / s.lifetime[i];
        const float size = s.size[i] * (sizeOverLifetime.x + (sizeOverLifetime.y - sizeOverLifetime.x) * k) * scale * 0.5f;
        const Color over = Lerp(colorOverLifetime.min, colorOverLifetime.max, k);
        const Color& pc = s.color[i];
        const Color c(pc.r * over.r, pc.g * over.g, pc.b * over.b, pc.a * over.a);
        const Vector3 position(s.px[i], s.py[i], s.pz[i]);
        const Vector3 centre = local ? Vector3(toWorld * Vector4(position, 1)) : position;
        const Vector3 r = view.right * size, u = view.up * size;
        const size_t v = i * 4;
        m.positions[v] = centre - r - u;
        m.positions[v + 1] = centre + r - u;
        m.positions[v + 2] = centre + r + u;
        m.positions[v + 3] = centre - r + u;
        m.colors[v] = m.colors[v + 1] = m.colors[v + 2] = m.colors[v + 3] = c;
        m.normals[v] = m.normals[v + 1] = m.normals[v + 2] = m.normals[v + 3] = toEye;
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
