// The nuclear-blast visual: from the moment it starts, its shockwave ("ShockWave" below
// it) swells by sizeSpeed units of scale a second while the blast light flares and dies
// along two curves over NukeDuration seconds; after 40 seconds the whole object is
// destroyed (it is a plain instance made by NukeBomb, not a pooled one).
//
// The engine lights the scene with one directional light, so the blast light is a glow
// below the object named "BlastLight": its brightness ("_Intensity") is the light's
// intensity and its diameter the light's range. Template: the curves and sizes as fields,
// "ShockWave" and "BlastLight" as children, mushroom and smoke as wanted.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/AnimationCurve.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace Orbivex {

class Nuclear_bomb : public engine::Component {
public:
    float NukeDuration = 40;
    float CurrentDuration = 0;
    engine::AnimationCurve SizeCurve;
    float SizeCurve_multiply = 1;
    float LightRadius = 2048;
    engine::AnimationCurve LightRadius_curve;
    float LightPower = 64;
    engine::AnimationCurve LightPower_curve;
    float FinalCurveVaue = 0;
    engine::Vector3 finalShockWaveSize{0.0f};
    float sizeSpeed = 1;
    float finalShockSizeF = 0;
    engine::Transform* ShockWaveTransform = nullptr;
    engine::MeshRenderer* BlastLight = nullptr;
    engine::ParticleSystem* blowPart = nullptr;
    engine::MeshRenderer* Mushrom = nullptr;
    engine::Color Emmis_mush{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color Emmis_steam{1.0f, 1.0f, 1.0f, 1.0f};
    engine::AnimationCurve Mat_SizeCurve;
    float _mat_SizeCurve_multiply = 1;

    Nuclear_bomb() = default;
    // A copy finds its own parts when it wakes, never the original's.
    Nuclear_bomb(const Nuclear_bomb& other);

    // The blast light as the glow shows it.
    float lightIntensity() const { return lightIntensity_; }
    float lightRange() const { return lightRange_; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    float lightIntensity_ = 0;
    float lightRange_ = 0;
};

}  // namespace Orbivex
