// The pictures the screens show, indexed by nebula, planet, planet weapon button, city
// weapon button and city. Lives on the object made from "Manager/SpriteMgrPrefab" and
// survives scene loads. Entries the template names (a PNG under content/ or a "texture:"
// recipe) are used as given; the rest get a picture from the same generators that give the
// planets their looks, so every slot up to the counts below holds one. Those are drawn the
// first time they are used (or by DrawPlanetPictures), not when the manager wakes: the
// home screen shows none of them.
//
//   { "type": "SpriteMgr", "countNebulas": 6, "pictureSize": 256 }
//   image->sprite = SpriteMgr::Current()->spritePlanets[2];
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

class SpriteMgr : public engine::Component {
public:
    std::vector<engine::TextureRef> spriteNebulas;
    std::vector<engine::TextureRef> spritePlanets;
    std::vector<engine::TextureRef> spriteWeapons;
    std::vector<engine::TextureRef> spriteWeaponUVX;
    std::vector<engine::TextureRef> spriteCityUIs;

    int countNebulas = 6;
    int countPlanets = 9;
    int countWeapons = 15;
    int countWeaponUVX = 11;
    int countCities = 4;
    int pictureSize = 256;  // planets and icons; nebulas and cities are 16:9 at this height

    void Awake() override;
    void OnDestroy() override;
    // Draws the pictures the planet screens show (planets, planet weapons, nebulas) now
    // rather than in the first frame that shows them: the planet scene calls it while it
    // loads behind the loading overlay.
    void DrawPlanetPictures() const;

    static SpriteMgr* Current();

private:
    static inline engine::Ref<SpriteMgr> current_;
};
