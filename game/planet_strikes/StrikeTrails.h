// Trails of a pooled strike: a strike taken from the pool must not draw a streak from
// where it was last given back, so its trails are cleared when it is enabled and disabled.
#pragma once

namespace engine {
class GameObject;
}

namespace Orbivex {

void ClearTrails(engine::GameObject& obj);

}  // namespace Orbivex
