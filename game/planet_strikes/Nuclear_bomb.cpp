/*
 * Plays the blast from two running values: a shockwave scale that grows steadily, and an elapsed
 * time that drives the light curves. Awake finds the parts by name, Start zeroes the clock and the
 * scale, and Update advances both and writes them to the parts that were found.
 */
#include "game/planet_strikes/Nuclear_bomb.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/shell/TransformUltil.h"

namespace Orbivex {

// Copies the tunable settings only; the clock, the shockwave size and the part pointers start from
// their defaults.
Nuclear_bomb::Nuclear_bomb(const Nuclear_bomb& other)
    : engine::Component(other),
      NukeDuration(other.NukeDuration),
      SizeCurve(other.SizeCurve),
      SizeCurve_multiply(other.SizeCurve_multiply),
      LightRadius(other.LightRadius),
      LightRadius_curve(other.LightRadius_curve),
      LightPower(other.LightPower),
      LightPower_curve(other.LightPower_curve),
      sizeSpeed(other.sizeSpeed),
      Emmis_mush(other.Emmis_mush),
      Emmis_steam(other.Emmis_steam),
      Mat_SizeCurve(other.Mat_SizeCurve),
      _mat_SizeCurve_multiply(other._mat_SizeCurve_multiply) {}

void Nuclear_bomb::Awake() {
    engine::Transform* root = transform();
    // A part that isn't in the tree stays null, and Update skips it.
    ShockWaveTransform = TransformUltil::FindTransformRecursive(root, "ShockWave");
    if (engine::Transform* t = TransformUltil::FindTransformRecursive(root, "BlastLight"))
        BlastLight = t->gameObject()->GetComponent<engine::MeshRenderer>();
    if (engine::Transform* t = TransformUltil::FindTransformRecursive(root, "blowPart"))
        blowPart = t->gameObject()->GetComponent<engine::ParticleSystem>();
    if (engine::Transform* t = TransformUltil::FindTransformRecursive(root, "Mushrom"))
        Mushrom = t->gameObject()->GetComponent<engine::MeshRenderer>();
}

void Nuclear_bomb::Start() {
    finalShockWaveSize = engine::Vector3(0.0f);
    CurrentDuration = 0;
    finalShockSizeF = 0;
}

void Nuclear_bomb::Update() {
    const float dt = world()->time.deltaTime;
    finalShockSizeF += dt * sizeSpeed;
    finalShockWaveSize = engine::Vector3(finalShockSizeF);
    if (ShockWaveTransform) ShockWaveTransform->SetLocalScale(finalShockWaveSize);
    CurrentDuration += dt;
    // The curves are read over 0 to 1: with NukeDuration 40, 20 s reads them at 0.5, and later
    // times hold the end value.
    FinalCurveVaue = std::clamp(CurrentDuration / NukeDuration, 0.0f, 1.0f);
    lightIntensity_ = LightPower * LightPower_curve.Evaluate(FinalCurveVaue);
    // This curve says how far the range has shrunk: 0 keeps the full LightRadius, 0.25 turns 2048
    // into 1536, and 1 leaves nothing.
    lightRange_ = LightRadius + (0.0f - LightRadius) * LightRadius_curve.Evaluate(FinalCurveVaue);
    if (BlastLight) {
        BlastLight->material()->SetFloat("_Intensity", lightIntensity_);
        BlastLight->transform()->SetLocalScale(engine::Vector3(lightRange_));
    }
    // A fixed limit, separate from NukeDuration: a longer duration is cut off before its curves
    // end.
    if (CurrentDuration > 40.0f) world()->Destroy(gameObject());
}

}  // namespace Orbivex
