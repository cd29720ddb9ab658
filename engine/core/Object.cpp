#include "engine/core/Object.h"

namespace engine {
namespace {

// Slot table: index -> (object, generation). Freed slots bump their generation so old
// handles to them stop resolving; the table only grows.
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct SlotTable {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty
    std::vector<uint32_t> freeList;

    ObjectId Allocate(Object* obj) {
        uint32_t index;
        if (!freeList.empty()) {
            index = freeList.back();
            freeList.pop_back();
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        slots[index].object = obj;
        return {index, slots[index].generation};
    }
    void Release(ObjectId id) {
        Slot& s = slots[id.index];
        if (s.generation != id.generation) return;
        s.object = nullptr;
        ++s.generation;
        freeList.push_back(id.index);
    }
};

// Never destroyed: objects held by other statics (template caches) release their slots
// during exit, after this table's own destructor would have run.
SlotTable& Table() {
    static auto* table = new SlotTable;
    return *table;
}

}  // namespace

Object::Object() : id_(Table().Allocate(this)) {}
Object::Object(const Object&) : id_(Table().Allocate(this)) {}
Object& Object::operator=(const Object&) { return *this; }
Object::~Object() { Table().Release(id_); }

void Object::MarkDead() {
    if (!alive_) return;
    alive_ = false;
    // The slot keeps pointing at us until the memory goes, but generation moves on so
    // every outstanding Ref resolves to null from now on.
    Table().Release(id_);
}

Object* Object::Resolve(ObjectId id) {
    if (id.index == 0) return nullptr;
    const auto& slots = Table().slots;
    if (id.index >= slots.size()) return nullptr;
    const Slot& s = slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

}  // namespace engine
