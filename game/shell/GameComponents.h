// Every component type the game's content may name: the engine modules' and the game's own.
// The executable, tests and benchmarks that load the game's scenes call this once.
#pragma once

void RegisterGameComponents();
