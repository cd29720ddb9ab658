// What Esc does in a window: it works like the game's back button, closing the topmost
// popup that has a close button, or else opening the settings of the screen on show.
#pragma once

namespace engine {
class World;
}

namespace ruinbox {

// True when it pressed something.
bool BackKey(engine::World& world);

}  // namespace ruinbox
