// What a tween belongs to, so all tweens of one thing can be killed together:
// an engine object (a GameObject, a Component, or a Transform, which stands for its
// GameObject), a plain pointer (a field, a manager that is no engine object) or a number.
//
//   tweens.Kill(transform());        // every move/rotate/scale/shake/path of this object
//   tweens.Kill(this);               // value tweens that were given this component
//   tweens.Kill(&alphaSurfaceValue); // a field tweened with To()
//
// Object targets are weak: once the object is destroyed its tweens end silently. Pointer
// and number targets are never checked; whoever tweens through them keeps them alive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(std::nullptr_t) {}
    TweenTarget(const Object* object) {
        if (object) {
            kind_ = Kind::Object;
            id_ = object->GetId();
        }
    }
    TweenTarget(const Object& object) : TweenTarget(&object) {}
    TweenTarget(const Transform* transform) : TweenTarget(transform ? transform->gameObject() : nullptr) {}
    TweenTarget(const Transform& transform) : TweenTarget(&transform) {}
    template <class T>
    TweenTarget(const Ref<T>& ref) {
        if (ref.Id()) {
            kind_ = Kind::Object;
            id_ = ref.Id();
        }
    }
    // Any other address: a field, a manager object.
    TweenTarget(const void* pointer) {
        if (pointer) {
            kind_ = Kind::Pointer;
            value_ = reinterpret_cast<uintptr_t>(pointer);
        }
    }
    static TweenTarget Number(uint64_t number) {
        TweenTarget t;
        t.kind_ = Kind::Number;
        t.value_ = number;
        return t;
    }

    bool empty() const { return kind_ == Kind::None; }
    bool isObject() const { return kind_ == Kind::Object; }
    // The object, or null once destroyed (and for pointer and number targets).
    Object* object() const { return kind_ == Kind::Object ? Object::Resolve(id_) : nullptr; }
    // False only for an object target whose object was destroyed.
    bool IsAlive() const { return kind_ != Kind::Object || Object::Resolve(id_) != nullptr; }

    bool operator==(const TweenTarget& o) const {
        return kind_ == o.kind_ && value_ == o.value_ && id_ == o.id_;
    }

private:
    enum class Kind : uint8_t { None, Object, Pointer, Number };
    Kind kind_ = Kind::None;
    uint64_t value_ = 0;
    ObjectId id_;
};

}  // namespace engine
