/*
 * Keeps each pose relative to its parent and works out world values on demand. Setters store local
 * values and call MarkDirty, which stamps the transform and flags its subtree; the next world read
 * goes through Recompute, which brings the parents up to date first. World setters convert into
 * the parent's space and store the result as local values. The rule behind this is that everything
 * below a dirty transform is dirty, so a clean one has only clean ancestors.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {
namespace {
// One counter serves all transforms, so stamps of different transforms can be compared and the
// larger is the later. It starts at 1; 0 means never stamped.
uint64_t NextStamp() {
    static uint64_t stamp = 0;
    return ++stamp;
}
}  // namespace

void Transform::MarkDirty() {
    // Taken before the early exit, so a change to an already dirty transform is recorded too.
    ownStamp_ = NextStamp();
    if (dirty_) return;  // the subtree is dirty already
    dirty_ = true;
    // Below a dirty child everything is dirty already and takes the new stamp from above
    // when it is recomputed: the walk goes down only through clean children.
    struct Walker {
        static void Walk(const std::vector<Transform*>& children) {
            for (Transform* c : children) {
                if (c->dirty_) continue;
                c->dirty_ = true;
                Walk(c->children_);
            }
        }
    };
    Walker::Walk(children_);
}

void Transform::Recompute() const {
    if (!dirty_) return;
    // Translation * rotation * scale, written out: the rotation's columns scaled, the
    // position as the last column (two full matrix products would mostly multiply zeros).
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    Matrix4 local;
    local[0] = Vector4(r[0] * localScale_.x, 0);
    local[1] = Vector4(r[1] * localScale_.y, 0);
    local[2] = Vector4(r[2] * localScale_.z, 0);
    local[3] = Vector4(localPosition_, 1);
    if (parent_) {
        // This call recomputes the parent if needed, climbing to the nearest clean ancestor. It
        // must come before changeStamp_ is read straight from the parent below.
        world_ = parent_->localToWorldMatrix() * local;
        worldRotation_ = parent_->rotation() * localRotation_;
        // With an own stamp of 5 and a parent at 9 the result is 9: the parent's move was the
        // later change to this world pose.
        changeStamp_ = std::max(ownStamp_, parent_->changeStamp_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        changeStamp_ = ownStamp_;
    }
    dirty_ = false;
    inverseValid_ = false;
}

const Matrix4& Transform::worldToLocalMatrix() const {
    Recompute();
    // Must follow Recompute, which clears this flag whenever world_ changes.
    if (!inverseValid_) {
        inverse_ = glm::inverse(world_);
        inverseValid_ = true;
    }
    return inverse_;
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // Recompute turns the quaternion into a matrix, which is a pure rotation only for unit length.
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    // Screens re-fit their lists every frame with the scale they already have; an unchanged
    // scale moves nothing, so the subtree keeps its matrices and its change stamps.
    if (s == localScale_) return;
    localScale_ = s;
    MarkDirty();
}
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

const Matrix4& Transform::localToWorldMatrix() const {
    Recompute();
    return world_;
}

Vector3 Transform::position() const {
    Recompute();
    return Vector3(world_[3]);
}
Quaternion Transform::rotation() const {
    Recompute();
    return worldRotation_;
}
// Multiplies the scales up the chain per axis and ignores rotations in between, so it is exact
// only where those do not mix unequal axes. Under a parent of (2, 1, 1), a local (1, 3, 1) gives
// (2, 3, 1).
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return parent_->lossyScale() * localScale_;
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}
void Transform::SetRotation(const Quaternion& q) {
    // Undoes the parent's part of world = parent * local. With the parent turned 90 degrees and a
    // target of 120 about the same axis, 30 is stored.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    MarkDirty();
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    MarkDirty();
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.0f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
// The 0 in w drops the translation, while scale still counts, unlike in TransformDirection.
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0.0f)); }

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    // A local delta is rotated but not scaled, so the distance moved in the world does not depend
    // on the object's scale.
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    const Quaternion q = math::Euler(eulerDegrees);
    // The side of the product decides the axes: q on the left turns about world axes, q on the
    // right about the object's own.
    if (worldSpace)
        SetRotation(q * rotation());
    else
        SetLocalRotation(localRotation_ * q);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = math::AngleAxis(degrees, axis);
    // Turns the offset from the point and adds it back: half a turn about up through the origin
    // takes (1, 0, 0) to (-1, 0, 0). Both arguments read the old pose before anything is set.
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    const Vector3 d = worldTarget - position();
    // Closer than a millionth of a unit there is no usable direction, so the rotation stays.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(math::LookRotation(d, worldUp));
}

// Only cuts the link. It neither marks the pose dirty nor enters the object among the world's
// roots; that is up to the caller.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent == this || (newParent && newParent->IsChildOf(this))) return;  // would make a cycle
    gameObject_->ChangeParent(newParent, worldPositionStays);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

// Takes the first child with a matching name at each level and does not go back: with two children
// "a", "a/b" looks only in the first. Inactive children count too. An empty path gives null, not
// this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (cur && !path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_) {
            if (c->gameObject_->name == name) {
                next = c;
                break;
            }
        }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return gameObject_->RootIndex();
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    gameObject_->TreeChanged();
    if (!parent_) {
        gameObject_->SetRootIndex(index);
        return;
    }
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal, so the index is a place in the final order: in [A, B, C], moving
    // A to 1 gives [B, A, C], and moving it to 9 is cut to 2 and gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// Relies on the clamp in SetSiblingIndex to bring a child's index down to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as a child of itself. A null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

}  // namespace engine
