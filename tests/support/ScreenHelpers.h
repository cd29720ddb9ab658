// Reaching into a screen in tests the way the screens do themselves: parts by name (at any
// depth, direct children first) and button presses.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/shell/TransformUltil.h"

inline engine::GameObject* Child(engine::GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    engine::Transform* t = TransformUltil::FindTransformRecursive(&root->transform(), name);
    return t ? t->gameObject() : nullptr;
}

inline void Click(engine::GameObject* root, std::string_view name) {
    engine::GameObject* g = Child(root, name);
    ASSERT_NE(g, nullptr) << name;
    auto* b = g->GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << name;
    b->Click();
}
