// The game's scenes; GameConfig::dictSceneNames gives the name the scene loader uses.
#pragma once

enum class SceneType : int {
    OpenGame = 0,
    Home = 1,
    CityDestroy = 2,
    Astrivex = 3,
};
