/*
 * Grows a list's content from a template on demand and looks up parts inside an item by name, with
 * the child order under the content serving as the item index.
 */
#include "game/ui/ItemParts.h"

#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/TransformUltil.h"

namespace ItemParts {

engine::GameObject* At(const engine::RectTransform* content, int i) {
    if (!content || i < 0 || i >= content->transform()->childCount()) return nullptr;
    return content->transform()->GetChild(i)->gameObject();
}

engine::GameObject* Ensure(engine::World& world, engine::RectTransform* content, int i, const engine::Template* item) {
    if (engine::GameObject* existing = At(content, i)) return existing;
    if (!content || !item) return nullptr;
    // Appends until child i exists, so the last one made is item i: with 2 children and i = 4 it
    // makes items 2, 3 and 4. A negative i makes nothing and gives null.
    engine::GameObject* made = nullptr;
    while (content->transform()->childCount() < i + 1) made = world.Instantiate(*item, content->transform());
    return made;
}

engine::GameObject* Find(engine::GameObject* item, std::string_view name) {
    if (!item) return nullptr;
    engine::Transform* t = TransformUltil::FindTransformRecursive(&item->transform(), name);
    return t ? t->gameObject() : nullptr;
}

void SetActive(engine::GameObject* item, std::string_view name, bool on) {
    if (engine::GameObject* g = Find(item, name)) g->SetActive(on);
}

}  // namespace ItemParts
