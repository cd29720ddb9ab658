// Registers the city attackers (the creatures and craft a tap sends into the city: dragon,
// rhino, helicopter, bomber, tornado) with the component registry and hands the city manager
// the starter each one needs after it is spawned. Idempotent.
#pragma once

void RegisterCityAttackerComponents();
