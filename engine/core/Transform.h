// Where an object is: local position, rotation and scale relative to its parent, and the
// ordered list of its children. World values are derived on demand and cached; a change
// marks the subtree dirty and stamps it, so systems such as physics can tell what moved.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return gameObject_; }

    // Local values.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(math::Euler(e)); }
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    // World values.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return math::ToEuler(rotation()); }
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    const Matrix4& localToWorldMatrix() const;
    const Matrix4& worldToLocalMatrix() const;

    Vector3 forward() const { return rotation() * math::forward; }
    Vector3 up() const { return rotation() * math::up; }
    Vector3 right() const { return rotation() * math::right; }
    void SetForward(const Vector3& f) { SetRotation(math::LookRotation(f, up())); }
    void SetUp(const Vector3& u) { SetRotation(math::FromToRotation(math::up, u)); }

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, bool worldSpace = false);
    // Rotates by Euler degrees, in local space unless worldSpace.
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = math::up);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose; otherwise the local values stay.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Direct child by name, or a path of names joined by '/'.
    Transform* Find(std::string_view nameOrPath) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* root();
    bool IsChildOf(const Transform* ancestor) const;

    // Stamp of the last change to this transform's world pose (own or inherited).
    uint64_t changeStamp() const {
        if (dirty_) Recompute();
        return changeStamp_;
    }

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();
    void Recompute() const;
    void DetachFromParent();

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1.0f};
    // A change stamps only the changed transform (ownStamp_); the world stamp is the newest
    // of its own and its parent's, taken when the world pose is recomputed. A dirty transform's
    // subtree is dirty all through, so marking one again stops at children already dirty.
    uint64_t ownStamp_ = 0;
    mutable uint64_t changeStamp_ = 0;
    mutable bool dirty_ = true;
    mutable Matrix4 world_{1.0f};
    // The inverse of world_, made on first demand after each recompute: the children of a
    // still parent are placed by world position every frame (tweens, rigs) and would each
    // invert the same matrix again.
    mutable Matrix4 inverse_{1.0f};
    mutable bool inverseValid_ = false;
    mutable Quaternion worldRotation_{1, 0, 0, 0};
};

}  // namespace engine
