// Lists whose elements know their own place (an index kept on the element), so taking one
// out is O(1): its slot becomes null and it forgets its index. CloseGaps then removes the
// nulls in one pass, keeping the order, and tells each element its new place.
//
//   list[item->slot] = nullptr; item->slot = -1;                   // remove
//   CloseGaps(list, [](Item* i) -> int& { return i->slot; });      // later, once
#pragma once

#include <vector>

namespace engine {

template <class T, class SlotOf>
void CloseGaps(std::vector<T*>& list, SlotOf&& slotOf) {
    size_t w = 0;
    for (T* item : list) {
        if (!item) continue;
        slotOf(item) = static_cast<int>(w);
        list[w++] = item;
    }
    list.resize(w);
}

}  // namespace engine
