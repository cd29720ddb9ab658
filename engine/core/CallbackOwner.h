// Who a callback posted to the main thread works for. The queue runs the callback only while
// its owner is alive and quietly drops it otherwise, so no caller has to re-check that the
// screen, manager or object it captured still exists when a delayed action, a network answer
// or an ad callback finally arrives:
//
//   world.mainThread().PostDelayed(this, 2.0, [this] { Hide(); });     // a component: dies with it
//   world.mainThread().Post(lifetime_, [this] { Apply(); });           // a plain manager's token
//   world.mainThread().Post(CallbackOwner::Nobody(), [v] { Log(v); }); // captures values only
//
// A manager that is not an engine object keeps a `std::shared_ptr<CallbackOwner::Token>`
// member and hands it in: once the manager (and so the token) is gone, its callbacks are too.
#pragma once

#include <memory>

#include "engine/core/Object.h"

namespace engine {

class CallbackOwner {
public:
    struct Token {};

    // An engine object (a component, an object): alive while it is not destroyed.
    CallbackOwner(const Object* object) : id_(object ? object->GetId() : ObjectId{}), kind_(Kind::Object) {}
    template <class T>
    CallbackOwner(const Ref<T>& ref) : id_(ref.Id()), kind_(Kind::Object) {}
    // Anything else: alive while someone still holds the token.
    CallbackOwner(const std::shared_ptr<Token>& token) : token_(token), kind_(Kind::Token) {}
    // For callbacks that capture nothing that can die.
    static CallbackOwner Nobody() { return CallbackOwner(); }

    // Main thread only for object owners (the object table is not locked).
    bool Alive() const {
        switch (kind_) {
            case Kind::Object: return Object::Resolve(id_) != nullptr;
            case Kind::Token: return !token_.expired();
            case Kind::Nobody: return true;
        }
        return false;
    }

private:
    enum class Kind { Nobody, Object, Token };
    CallbackOwner() = default;

    ObjectId id_;
    std::weak_ptr<Token> token_;
    Kind kind_ = Kind::Nobody;
};

}  // namespace engine
