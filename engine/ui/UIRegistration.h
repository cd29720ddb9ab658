// Registers the UI components (Canvas, RectTransform, Image, Text, Button, CanvasGroup,
// RectMask2D, GridLayoutGroup, ContentSizeFitter, ScrollRect) with the ComponentRegistry so
// templates can name them. Call once at start-up, before templates load.
#pragma once

namespace engine {
void RegisterUIComponents();
}
