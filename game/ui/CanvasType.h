// The persistent canvases of the first scene that screens are placed on. Screens shown on
// a popup canvas are moved to its end so they draw over that canvas's other screens.
#pragma once

enum class CanvasType : int {
    CanvasMainHome = 0,
    CanvasPopupHome = 1,
    CanvasGameplay = 2,
    CanvasPopupGameplay = 3,
    CanvasPopupGeneral = 4,
};
