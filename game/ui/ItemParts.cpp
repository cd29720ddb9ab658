#include "game/ui/ItemParts.h"

#include "game/shell/TransformUltil.h"

namespace ItemParts {

engine::GameObject* Find(engine::GameObject* item, std::string_view name) {
    if (!item) return nullptr;
    engine::Transform* t = TransformUltil::FindTransformRecursive(&item->transform(), name);
    return t ? t->gameObject() : nullptr;
}

void SetActive(engine::GameObject* item, std::string_view name, bool on) {
    if (engine::GameObject* g = Find(item, name)) g->SetActive(on);
}

}  // namespace ItemParts
