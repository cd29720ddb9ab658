#include "game/shell/SpriteMgr.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/city/CityAerialPicture.h"
#include "game/planet/PlanetLooks.h"

namespace {

// Grows `list` to `count` entries and gives the ones the template left empty a picture,
// drawn when a screen first shows it: the home screen shows none of them, and its first
// frame should not wait for them.
template <class Draw>
void Fill(std::vector<engine::TextureRef>& list, int count, Draw draw) {
    if (static_cast<int>(list.size()) < count) list.resize(static_cast<size_t>(count));
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (list[static_cast<size_t>(i)].empty())
            list[static_cast<size_t>(i)] = engine::TextureRef::Lazy([draw, i] { return PlanetLooks::ToTexture(draw(i)); });
}

}  // namespace

void SpriteMgr::Awake() {
    if (world()) world()->DontDestroyOnLoad(gameObject());
    current_ = engine::Ref<SpriteMgr>(this);
    const int s = std::clamp(pictureSize, 16, 1024);
    const int wide = s * 16 / 9;
    Fill(spriteNebulas, countNebulas, [wide, s](int i) { return PlanetLooks::NebulaPicture(i, wide, s); });
    Fill(spritePlanets, countPlanets, [s](int i) { return PlanetLooks::PlanetPicture(static_cast<PlanetType>(i % 9), s); });
    Fill(spriteWeapons, countWeapons, [s](int i) { return PlanetLooks::WeaponIcon(i, false, s / 2); });
    Fill(spriteWeaponUVX, countWeaponUVX, [s](int i) { return PlanetLooks::WeaponIcon(i, true, s / 2); });
    Fill(spriteCityUIs, countCities, [wide, s](int i) {
        // The city's own map from above; the painted skyline for a city without one.
        PlanetLooks::Image aerial = CityAerialPicture::Draw(i, wide, s);
        return aerial.rgba.empty() ? PlanetLooks::CityPicture(i, wide, s) : aerial;
    });
}

void SpriteMgr::DrawPlanetPictures() const {
    for (const auto* list : {&spritePlanets, &spriteWeapons, &spriteNebulas})
        for (const engine::TextureRef& sprite : *list) sprite.Get();
}

void SpriteMgr::OnDestroy() {
    if (current_.Get() == this) current_ = {};
}

SpriteMgr* SpriteMgr::Current() { return current_.Get(); }
