// Registers the shell's components and their template fields with the engine's component
// registry. Call once at start-up, before any template that names them is loaded.
#pragma once

void RegisterShellComponents();
