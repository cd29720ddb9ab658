// A list's items (made once from a template and kept) and the named parts of a list item (its icon, lock, price, badge, countdown…), found anywhere
// below the item, as the gameplay screens' weapon and planet or city lists use them.
//
//   ItemParts::SetActive(item, "lock", !unlocked);
//   if (auto* text = ItemParts::Component<engine::Text>(item, "price")) text->text = price;
//
// A missing item or part is nothing to do: the lists are content, and a template without a
// badge simply shows none.
#pragma once

#include <string_view>

#include "engine/core/GameObject.h"

namespace engine {
class RectTransform;
class Template;
class World;
}  // namespace engine

namespace ItemParts {

// Item i of a list's content, or null.
engine::GameObject* At(const engine::RectTransform* content, int i);
// Item i, made from `item` (with any missing before it) the first time; items are made once
// and kept, so a list that already holds item i reuses it. Null without content or template.
engine::GameObject* Ensure(engine::World& world, engine::RectTransform* content, int i, const engine::Template* item);

engine::GameObject* Find(engine::GameObject* item, std::string_view name);
void SetActive(engine::GameObject* item, std::string_view name, bool on);

template <class T>
T* Component(engine::GameObject* item, std::string_view name) {
    engine::GameObject* g = Find(item, name);
    return g ? g->GetComponent<T>() : nullptr;
}

}  // namespace ItemParts
