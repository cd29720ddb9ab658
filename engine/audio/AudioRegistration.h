// Registers the audio components (AudioSource) with the ComponentRegistry so templates can
// name them. Call once at start-up, before templates load.
#pragma once

namespace engine {
void RegisterAudioComponents();
}
