/*
 * Puts a short message on a pooled popup: a missing "txt_content" leaves SetContent without
 * effect, and Despawn hands the object back through SimplePool.
 */
#include "game/ui/PopupText.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/shell/SimplePool.h"

void PopupText::GetAllComponents() {
    BaseUI::GetAllComponents();
    engine::GameObject* g = RequireChild("txt_content");
    txt_content = g ? g->GetComponent<engine::Text>() : nullptr;
}

void PopupText::SetContent(const std::string& _content) {
    if (txt_content) txt_content->text = _content;
}

void PopupText::Despawn() { SimplePool::Despawn(gameObject()); }
