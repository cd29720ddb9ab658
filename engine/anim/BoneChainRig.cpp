#include "engine/anim/BoneChainRig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// A bone counts as where the rig left it within this distance (world round trips of a
// parent's matrix are not exact).
constexpr float kPoseTolerance = 1e-4f;

}  // namespace

BoneChainRig::BoneChainRig(const BoneChainRig& other)
    : Component(other),
      leader(other.leader),
      bones(other.bones),
      spacing(other.spacing),
      alignBones(other.alignBones),
      forwardAxis(other.forwardAxis) {}

void BoneChainRig::Awake() { FindChain(); }

void BoneChainRig::FindChain() {
    found_ = true;
    chain_.clear();
    solvedStamps_.clear();
    Transform* self = transform();
    Transform* lead = leader.empty() ? self : self->Find(leader);
    Transform* parent = bones.empty() ? self : self->Find(bones);
    const std::string& owner = gameObject()->name;
    if (!lead || !parent) {
        Log::WarnOnce("rig-chain:" + owner + ":" + leader + ":" + bones,
                      "BoneChainRig on '{}': no {} '{}'", owner, lead ? "bones parent" : "leader", lead ? bones : leader);
        return;
    }
    chain_.push_back(lead);
    for (Transform* child : parent->children())
        if (child != lead) chain_.push_back(child);
}

void BoneChainRig::OnEnable() {
    if (!found_) FindChain();
    if (!primed_ || !PoseIsOurs()) ResetChain();
}

bool BoneChainRig::PoseIsOurs() const {
    if (writtenPos_.size() != chain_.size()) return false;
    for (size_t i = 1; i < chain_.size(); ++i) {
        const Vector3 d = chain_[i]->position() - writtenPos_[i];
        if (glm::dot(d, d) > kPoseTolerance * kPoseTolerance) return false;
    }
    return true;
}

void BoneChainRig::ResetChain() {
    if (!found_) FindChain();
    primed_ = true;
    const size_t n = chain_.size();
    gaps_.assign(n, 0.0f);
    writtenPos_.assign(n, Vector3(0.0f));
    length_ = 0;
    float smallest = 0;
    for (size_t i = 1; i < n; ++i) {
        gaps_[i] = spacing > 0 ? spacing : glm::length(chain_[i]->position() - chain_[i - 1]->position());
        length_ += gaps_[i];
        if (gaps_[i] > 0 && (smallest == 0 || gaps_[i] < smallest)) smallest = gaps_[i];
    }
    // Path points a tenth of a gap apart keep the bones on the curve the leader drew.
    minStep_ = smallest > 0 ? smallest * 0.1f : 0.01f;

    if (ring_.size() < 2 * n + 16) ring_.assign(2 * n + 16, Vector3(0.0f));
    head_ = count_ = 0;
    // The path starts as the chain lies: tail first, so the bone behind the leader is newest.
    for (size_t i = n; i-- > 1;) {
        const Vector3 p = chain_[i]->position();
        if (count_ > 0 && glm::length(p - PathPoint(1)) < 1e-6f) continue;
        Record(p);
    }
    for (size_t i = 1; i < n; ++i) writtenPos_[i] = chain_[i]->position();
    solvedStamps_.clear();  // a new path and new gaps: the next solve runs
}

bool BoneChainRig::UnmovedSinceSolve() const {
    if (solvedStamps_.size() != chain_.size() || solvedAlign_ != alignBones || solvedAxis_ != forwardAxis) return false;
    for (size_t i = 0; i < chain_.size(); ++i)
        if (chain_[i]->changeStamp() != solvedStamps_[i]) return false;
    return true;
}

Vector3 BoneChainRig::PathPoint(size_t i) const {
    if (i == 0) return chain_[0]->position();
    // i <= count_ <= the ring's size, so one wrap at most (no division in the solve's walk).
    const size_t c = ring_.size();
    size_t at = head_ + c - i;
    if (at >= c) at -= c;
    return ring_[at];
}

void BoneChainRig::Record(const Vector3& p) {
    if (count_ == ring_.size()) {
        // Unroll into a ring twice the size, oldest first.
        std::vector<Vector3> grown(ring_.size() * 2 + 16);
        for (size_t i = 0; i < count_; ++i) grown[i] = PathPoint(count_ - i);
        ring_ = std::move(grown);
        head_ = count_;
    }
    ring_[head_] = p;
    if (++head_ == ring_.size()) head_ = 0;
    ++count_;
}

void BoneChainRig::LateUpdate() { Solve(); }

void BoneChainRig::Solve() {
    if (!found_) FindChain();
    if (!primed_) ResetChain();
    const size_t n = chain_.size();
    if (n < 2 || UnmovedSinceSolve()) return;

    const Vector3 lead = chain_[0]->position();
    if (count_ == 0 || glm::length(lead - PathPoint(1)) >= minStep_) Record(lead);

    const Quaternion toZ = math::FromToRotation(forwardAxis, math::forward);
    Vector3 upRef = chain_[0]->up();
    Vector3 prev = lead;
    // The walk moves only towards older points: each bone is searched from where the one
    // ahead of it was found.
    size_t seg = 0;  // the search is on the segment from PathPoint(seg) to PathPoint(seg + 1)
    Vector3 cur = lead;
    const size_t points = PathCount();
    for (size_t k = 1; k < n; ++k) {
        const float g = gaps_[k];
        const float g2 = g * g;
        Vector3 pos = cur;
        for (;;) {
            if (seg + 1 >= points) {
                pos = cur;  // the path ends here: the rest wait at its far end
                break;
            }
            const Vector3 b = PathPoint(seg + 1);
            const Vector3 toB = b - prev;
            if (glm::dot(toB, toB) >= g2) {
                // The point of [cur, b] at distance g from the bone ahead (cur is within g).
                const Vector3 d = b - cur, f = cur - prev;
                const float dd = glm::dot(d, d);
                if (dd <= 0) {
                    pos = b;
                    break;
                }
                const float fd = glm::dot(f, d);
                const float disc = std::max(0.0f, fd * fd - dd * (glm::dot(f, f) - g2));
                const float u = std::clamp((-fd + std::sqrt(disc)) / dd, 0.0f, 1.0f);
                pos = cur + d * u;
                break;
            }
            cur = b;
            ++seg;
        }
        cur = pos;

        Transform* bone = chain_[k];
        const Vector3 ahead = prev - pos;
        if (alignBones && glm::dot(ahead, ahead) > 1e-10f) {
            const Quaternion look = math::LookRotation(ahead, upRef);
            upRef = look * math::up;
            bone->SetPositionAndRotation(pos, look * toZ);
        } else {
            bone->SetPosition(pos);
        }
        writtenPos_[k] = bone->position();
        prev = pos;
    }
    // Points older than the one past the last bone's segment are never needed again.
    const size_t keep = std::min(count_, seg + 2);
    count_ = keep;
    solvedStamps_.resize(n);
    for (size_t i = 0; i < n; ++i) solvedStamps_[i] = chain_[i]->changeStamp();
    solvedAlign_ = alignBones;
    solvedAxis_ = forwardAxis;
}

}  // namespace engine
