// A breakable building of a city map: a tower piece, a house, a tree or a ground slab. While
// whole it is one rigid body with its own collision shape, and its direct children (the
// pre-cut fractions) are kinematic with their colliders off, so an unbroken city costs the
// physics almost nothing. A break switches every fraction's physics on; a city reset puts
// every fraction back at its recorded pose and makes the building whole again.
//
//   building->percentFiring = 30;          // strikes set the fire chance first
//   building->ExplosionDamage(300, 6, hit); // breaks it (300 > DamageBreakTower) and throws pieces
//   building->AddDamage(60);                // bullets: small hits that add up
//
// States: settling (whole, isBreaked true, rotation frozen for 2 s after every enable and
// reset), armed (whole, isBreaked false: collisions and earthquakes wear it), broken.
// Main thread only.
//
// A break frees every fraction but holds each one at rest where it stands (Rigidbody::
// Settle) until something disturbs it: the blast that broke the building throws the pieces
// it reaches, a falling or flying piece knocks the next, a piece whose support falls away
// follows it. What is still held a moment later is let go, each building at its own moment
// within kLetGoSpan. So the pieces of forty buildings broken at once do not all enter the
// solver in the same step, and what a blast did not reach crumbles a little later.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {
class Rigidbody;
class Transform;
}

class GroupFractionController : public engine::Component {
public:
    int DamageBreakTower = 250;
    bool isBreaked = false;
    engine::Vector3 defaultPos{0.0f};
    float cntDamage = 0;
    bool isGround = false;
    bool isTree = false;
    float percentFiring = 0;
    // The building itself, then every active descendant it had when created (its own
    // subtree, so plain pointers: they live exactly as long as it does).
    std::vector<engine::Transform*> trChilds;
    std::vector<engine::Vector3> defChildsLocalPos;
    std::vector<engine::Quaternion> defChildsLocalRot;

    static constexpr float kWholeMass = 60;
    // Pieces still held after a break are let go between kLetGoDelay and kLetGoDelay +
    // kLetGoSpan seconds of game time after it.
    static constexpr float kLetGoDelay = 0.15f;
    static constexpr float kLetGoSpan = 0.6f;

    // Damage: all take effect at once.
    void AddDamage(float _damage);
    void ImpactDamage(float _damage);
    void ExplosionDamage(float _force, float _radius, engine::Vector3 _pos);
    void ForceBreak();
    void SetFirePara(float _percentFire) { percentFiring = _percentFire; }

    // Life cycle.
    void ScanLocalTransformChild();
    void ResetDefaultPos();
    void ResetState();
    void RestartGame();
    void OnEarthQuake(float richter);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Fractions held at rest since the last break and not let go yet.
    int HeldFractions() const;

private:
    struct HeldPiece {
        engine::Transform* piece;
        engine::Rigidbody* body;  // the piece's own
        engine::Vector3 pos;      // where it was held: a piece that has moved was let go
    };
    void Break();
    bool StillHeld(const HeldPiece& h) const;
    float LetGoTime() const;
    engine::Routine ieSettle();
    engine::Routine ieLetGo();
    std::vector<HeldPiece> held_;
};
