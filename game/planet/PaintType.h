// Which of the planet controller's two painters marks the shell when a weapon hits.
// Any other value paints nothing (the hit still carves).
#pragma once

enum class PaintType : int {
    PaintSphere = 0,  // the sphere painter: a round burn
    PaintShape = 1,   // the decal painter: a ragged crater mark
};
