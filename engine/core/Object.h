// Identity for everything the world owns (objects and components), and the handle that
// outlives it: a Ref<T> resolves to the object while it lives and to null once it was
// destroyed, even if the memory was reused for something else since.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

struct ObjectId {
    uint32_t index = 0;       // 0 is never used: an empty id
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object {
public:
    Object();
    Object(const Object&);             // a copy is a new object with its own id
    Object& operator=(const Object&);  // keeps this object's id
    virtual ~Object();

    ObjectId GetId() const { return id_; }
    // False once destroyed; its Refs already resolve to null.
    bool IsAlive() const { return alive_; }

    // Resolves an id to the live object with that id, or null.
    static Object* Resolve(ObjectId id);

protected:
    // Called by the world when the object is destroyed: Refs stop resolving at once.
    void MarkDead();

private:
    ObjectId id_;
    bool alive_ = true;
};

// A weak handle. Keep one wherever another object may outlive the one you point at.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* obj) {
        if (obj) id_ = obj->GetId();
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : id_(other.Id()) {}

    T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    ObjectId id_;
};

}  // namespace engine
