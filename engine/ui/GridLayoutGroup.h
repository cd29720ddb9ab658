// Arranges the active children of its element in a grid of equal cells, row by row
// (startAxis Horizontal) or column by column, from a chosen corner; the grid as a whole
// is placed inside the padded rect by childAlignment (a TextAnchor value). A constraint
// fixes the number of columns or rows; Flexible fits as many as the rect allows.
//
//   { "type": "GridLayoutGroup", "cellSize": [300, 300], "spacing": [40, 40],
//     "constraint": 1, "constraintCount": 4 }
//
// With a ContentSizeFitter on the same element, the element's size follows the grid (a
// scroll view's content grows with its items).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup : public Component {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Vector4 padding{0, 0, 0, 0};  // left, right, top, bottom
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    int childAlignment = 0;       // TextAnchor
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    // Columns and rows used for `count` items inside a rect of `size` canvas units.
    void GridShape(int count, Vector2 size, int& columns, int& rows) const;
    // The size the grid needs for `count` items.
    Vector2 PreferredSize(int count, Vector2 availableSize) const;
    // Positions the children for the element's current layout size.
    void Arrange(Vector2 size) const;
};

class ContentSizeFitter : public Component {
public:
    bool horizontalFit = true;
    bool verticalFit = false;
};

}  // namespace engine
