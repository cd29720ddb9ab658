// A procedural rig for long creatures: a chain of bones that follows its leader along the
// path the leader has travelled, each bone keeping its distance to the bone ahead, so a
// body trails its head through every turn the head took. The leader is moved by whatever
// moves it (a path tween on the creature, its parent); the rig places the other bones once
// a frame, after the tweens:
//
//   { "type": "BoneChainRig", "leader": "Armature/Head", "bones": "Armature",
//     "spacing": 0, "forwardAxis": [-1, 0, 0] }
//
// The chain is the leader followed by the direct children of `bones`, in child order (the
// leader is skipped when it is one of them). With `spacing` 0 each gap is taken from the
// pose the bones have when the rig is switched on; otherwise every gap is `spacing`.
//
// Switching the component off leaves the bones where they are; switching it on again
// carries on from the same path and gaps unless the bones were moved while it was off —
// then it starts afresh from their new pose (ResetChain does that on demand). Bones the
// path does not reach yet (a chain laid out bunched up) wait at the path's far end and
// unfold as the leader moves away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class BoneChainRig : public Component {
public:
    std::string leader;                   // path below this object; empty: this object
    std::string bones;                    // parent of the following bones; empty: this object
    float spacing = 0;                    // gap between neighbours; 0: from the pose
    bool alignBones = true;               // turn each bone to face the one ahead
    Vector3 forwardAxis{0.0f, 0.0f, 1.0f};  // the bone's local axis that faces ahead

    BoneChainRig() = default;
    // A clone finds its own bones when it wakes; never the original's.
    BoneChainRig(const BoneChainRig& other);

    // Forgets the travelled path and takes the gaps and the path anew from the bones' pose.
    void ResetChain();
    // Places the bones behind the leader now (the rig does this every frame after tweens).
    void Solve();

    // The chain, leader first (found when the rig wakes).
    const std::vector<Transform*>& chain() const { return chain_; }
    // The gap kept between bone i - 1 and bone i (index 0 is 0).
    float Gap(size_t i) const { return i < gaps_.size() ? gaps_[i] : 0.0f; }

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void FindChain();
    // Newest point first: 0 is the leader's current position, then the recorded path.
    Vector3 PathPoint(size_t i) const;
    size_t PathCount() const { return 1 + count_; }
    void Record(const Vector3& p);
    bool PoseIsOurs() const;
    bool UnmovedSinceSolve() const;

    std::vector<Transform*> chain_;
    std::vector<float> gaps_;
    float length_ = 0;   // sum of the gaps
    float minStep_ = 0;  // the leader must move this far before a new path point
    // The recorded path as a ring, newest at head_ - 1.
    std::vector<Vector3> ring_;
    size_t head_ = 0, count_ = 0;
    // Where the rig last put each bone, to tell whether someone moved the bones since.
    std::vector<Vector3> writtenPos_;
    // The chain's change stamps (leader first) and settings as the last solve left them: when
    // none moved since, a solve would write the very same pose (a worm solves before its
    // digging and again after the tweens), so it is skipped.
    std::vector<uint64_t> solvedStamps_;
    bool solvedAlign_ = true;
    Vector3 solvedAxis_{0.0f};
    bool found_ = false;
    bool primed_ = false;
};

}  // namespace engine
