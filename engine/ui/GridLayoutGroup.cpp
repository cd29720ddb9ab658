/*
 * Lays out an element's active children as equal cells in a grid. Arrange gathers the children,
 * asks GridShape for columns and rows, trims those to the item count, aligns the block inside the
 * padding and writes each child's anchors, size and position. PreferredSize uses the same
 * GridShape to work out the room a number of items takes, without touching the children.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {
namespace {

// Rounds up so that a part-filled last row counts: 7 items in 3 columns give 3 rows.
int CeilDiv(int a, int b) { return b <= 0 ? a : (a + b - 1) / b; }

// Inactive children are left out, so they leave no gap in the grid.
std::vector<RectTransform*> LayoutChildren(const Transform& t) {
    std::vector<RectTransform*> out;
    for (Transform* c : t.children())
        if (c->gameObject()->activeSelf())
            if (auto* rt = c->gameObject()->GetComponent<RectTransform>()) out.push_back(rt);
    return out;
}

}  // namespace

void GridLayoutGroup::GridShape(int count, Vector2 size, int& columns, int& rows) const {
    const Vector2 avail = size - Vector2(padding.x + padding.y, padding.z + padding.w);
    const int n = std::max(count, 1);
    if (constraint == GridConstraint::FixedColumnCount) {
        columns = std::max(1, constraintCount);
        rows = CeilDiv(n, columns);
    } else if (constraint == GridConstraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
        columns = CeilDiv(n, rows);
    } else if (startAxis == GridAxis::Horizontal) {
        const float step = cellSize.x + spacing.x;
        // n cells need only n - 1 gaps, so one spacing is added before dividing: 1000 units with
        // 300-wide cells and 40 spacing give 1040 / 340, so 3 columns. The 0.001 keeps an exact
        // fit from rounding down by one.
        columns = step > 0 ? std::max(1, static_cast<int>(std::floor((avail.x + spacing.x + 0.001f) / step))) : 1;
        rows = CeilDiv(n, columns);
    } else {
        const float step = cellSize.y + spacing.y;
        rows = step > 0 ? std::max(1, static_cast<int>(std::floor((avail.y + spacing.y + 0.001f) / step))) : 1;
        columns = CeilDiv(n, rows);
    }
}

Vector2 GridLayoutGroup::PreferredSize(int count, Vector2 availableSize) const {
    int columns = 1, rows = 1;
    if (constraint == GridConstraint::Flexible) {
        // With nothing fixed, lay the cells out as square as possible across.
        columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(std::max(count, 1))))));
        int c2 = 1;
        GridShape(count, availableSize, c2, rows);
    } else {
        GridShape(count, availableSize, columns, rows);
    }
    return {padding.x + padding.y + columns * cellSize.x + (columns - 1) * spacing.x,
            padding.z + padding.w + rows * cellSize.y + (rows - 1) * spacing.y};
}

void GridLayoutGroup::Arrange(Vector2 size) const {
    const std::vector<RectTransform*> items = LayoutChildren(transform()->gameObject()->transform());
    const int n = static_cast<int>(items.size());
    if (n == 0) return;
    int columns = 1, rows = 1;
    GridShape(n, size, columns, rows);
    // Only as many cells along the start axis as there are items.
    int cellsX, cellsY;
    if (startAxis == GridAxis::Horizontal) {
        cellsX = std::clamp(columns, 1, n);
        cellsY = std::clamp(rows, 1, CeilDiv(n, cellsX));
    } else {
        cellsY = std::clamp(rows, 1, n);
        cellsX = std::clamp(columns, 1, CeilDiv(n, cellsY));
    }
    const Vector2 avail = size - Vector2(padding.x + padding.y, padding.z + padding.w);
    const Vector2 need{cellsX * cellSize.x + (cellsX - 1) * spacing.x, cellsY * cellSize.y + (cellsY - 1) * spacing.y};
    // The value reads as a 3 by 3 table: 4 is column 1, row 1, which gives 0.5 on both axes and
    // centres the grid.
    const float alignX = static_cast<float>(childAlignment % 3) * 0.5f;
    const float alignY = static_cast<float>(childAlignment / 3) * 0.5f;  // from the top
    const float startX = padding.x + (avail.x - need.x) * alignX;
    const float startY = padding.z + (avail.y - need.y) * alignY;
    const bool fromRight = startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
    const bool fromBottom = startCorner == GridCorner::LowerLeft || startCorner == GridCorner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (startAxis == GridAxis::Horizontal) x = i % cellsX, y = i / cellsX;
        else x = i / cellsY, y = i % cellsY;
        // Mirroring the index moves the starting corner: with 4 cells across, item 0 goes from x 0
        // to x 3.
        if (fromRight) x = cellsX - 1 - x;
        if (fromBottom) y = cellsY - 1 - y;
        RectTransform* rt = items[i];
        // Cells hang from the parent's top-left corner.
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->sizeDelta = cellSize;
        const float left = startX + x * (cellSize.x + spacing.x);
        const float top = startY + y * (cellSize.y + spacing.y);
        // y grows upwards, hence the minus, and the position is that of the pivot: a 100-unit cell
        // at left 0, top 0 with a centred pivot gets (50, -50).
        rt->anchoredPosition = {left + rt->pivot.x * cellSize.x, -top - (1 - rt->pivot.y) * cellSize.y};
    }
}

}  // namespace engine
