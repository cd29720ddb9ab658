// Registers the screens, popups and the icon component with the engine's component
// registry, so the templates under content/UI can name them. Call once at start-up,
// before any screen template is loaded.
#pragma once

void RegisterScreenComponents();
