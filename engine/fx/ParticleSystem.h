// CPU particles drawn as camera-facing billboards. Simulation runs in Update (scaled
// time), so headless runs emit, age and kill exactly as drawn ones do.
//
//   auto* ps = obj->AddComponent<ParticleSystem>();
//   ps->loop = false; ps->rateOverTime = 0; ps->bursts = {{0, 40}};
//   ps->startSpeed = MinMaxFloat(2, 6); ps->startColor = MinMaxColor(Color(1, .6f, .1f), Color(1, .9f, .3f));
//   ps->Play();
//
// One cycle lasts `duration`; with `loop` it starts again, otherwise the system stops
// emitting and isPlaying() turns false once the last particle died. Bursts fire once per
// cycle at their time. Shapes emit from the object's origin: Sphere (inside the radius,
// outwards), Cone (a disc of `radius` across the local z axis, spreading by `angle` degrees
// around +z), Circle (inside a disc in the local xy plane, outwards in that plane). Size
// and colour over lifetime multiply linearly from their first to their second value.
#pragma once

#include <vector>

#include "engine/fx/FxTypes.h"
#include "engine/render/Drawable.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

enum class ParticleShape { Sphere, Cone, Circle };
enum class SimulationSpace { Local, World };

class ParticleSystem : public Drawable {
public:
    ParticleSystem();
    ParticleSystem(const ParticleSystem& other);
    ~ParticleSystem() override;

    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    MinMaxFloat startLifetime{5.0f};
    MinMaxFloat startSize{1.0f};
    MinMaxFloat startSpeed{5.0f};
    MinMaxColor startColor{Color(1, 1, 1, 1)};
    float rateOverTime = 10.0f;  // particles a second
    std::vector<Burst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1.0f;
    float angle = 25.0f;
    float gravityModifier = 0.0f;
    Vector2 sizeOverLifetime{1, 1};
    MinMaxColor colorOverLifetime{Color(1, 1, 1, 1)};  // birth colour, death colour
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    int randomSeed = 0;  // 0: seeded from the object's id
    MaterialRef materialRef{std::string("Materials/ParticleAdditive")};

    void Play();
    void Stop();   // stop emitting; live particles finish
    void Clear();  // remove live particles
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return emitting_ || particles_.count > 0; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.count); }
    float time() const { return time_; }  // seconds into the current cycle

    // Advances by dt seconds (Update calls this with the frame's scaled delta time).
    void Simulate(float dt);

    void OnEnable() override;   // plays when playOnAwake
    void OnDisable() override;  // stops and clears, as a pooled effect expects
    void Update() override;
    void Collect(const ViewInfo& view, std::vector<DrawItem>& out) override;

    struct Particle {
        Vector3 position, velocity;
        float age, lifetime, size;
        Color color;
    };
    // The live particles, copied out one by one (for inspection; the system keeps them
    // field by field so its per-frame loops run over plain float arrays).
    std::vector<Particle> particles() const;

private:
    // The live particles as one array per field, so aging and moving vectorise. The float
    // fields share one buffer, a run of `capacity` each, so a small system's fields sit
    // side by side in memory; the pointers lead into it.
    struct Store {
        static constexpr size_t kFields = 9;
        std::vector<float> buffer;
        std::vector<Color> color;
        float *px = nullptr, *py = nullptr, *pz = nullptr, *vx = nullptr, *vy = nullptr, *vz = nullptr;
        float *age = nullptr, *lifetime = nullptr, *size = nullptr;
        size_t capacity = 0, count = 0;
        Store() = default;
        Store(const Store&) = delete;
        Store& operator=(const Store&) = delete;
        void Resize(size_t n);
        void Move(size_t from, size_t to);
    };

    void Spawn(int count);
    template <ParticleShape S>
    void SpawnShaped(size_t first, size_t count);

    Store particles_;
    std::shared_ptr<Mesh> mesh_;
    FxRandom random_;
    float time_ = 0;
    float emitDebt_ = 0;
    size_t nextBurst_ = 0;
    size_t quadsFilled_ = 0;  // quads of mesh_ whose uvs and indices are in place
    bool playing_ = false;
    bool emitting_ = false;
    bool seeded_ = false;
};

}  // namespace engine
