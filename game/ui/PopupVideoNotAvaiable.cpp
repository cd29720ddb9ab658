/*
 * Plays "Show" whenever the popup is enabled and "Hide" when "bt_ok" is clicked, through the
 * animator that GetAllComponents looks up; with no animator on the object, neither plays.
 */
#include "game/ui/PopupVideoNotAvaiable.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

void PopupVideoNotAvaiable::OnEnable() {
    BaseUI::OnEnable();
    if (m_animator) m_animator->Play("Show");
}

void PopupVideoNotAvaiable::GetAllComponents() {
    BaseUI::GetAllComponents();
    m_animator = GetComponent<engine::Animator>();
}

void PopupVideoNotAvaiable::SetUIEvents() {
    BaseUI::SetUIEvents();
    if (engine::Button* ok = RequireButton("bt_ok"))
        ok->onClick.AddListener([this] {
            if (m_animator) m_animator->Play("Hide");
        });
}
