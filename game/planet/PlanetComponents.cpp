/*
 * Binds string names to the members and methods of the planet mode's components in the engine's
 * one component registry. RegisterPlanetComponents does the whole job in a single pass: it
 * registers the classes of this folder and the two shell managers itself, then hands over to the
 * strike, craft and craft ship modules for theirs. The two painters go through a shared template,
 * so their common fields cannot drift apart.
 */
#include "game/planet/PlanetComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/PlanetSurfaceLook.h"
#include "game/planet/SurfacePainter.h"
#include "game/planet/UIChoosePlanet.h"
#include "game/planet/UIGameplay.h"
#include "game/planet_craft/PlanetCraftComponents.h"
#include "game/planet_craft/PlanetCraftShipComponents.h"
#include "game/planet_strikes/PlanetStrikeComponents.h"
#include "game/shell/MaterialMgr.h"
#include "game/shell/SpriteMgr.h"

namespace {

// Registers the nine fields both painters have in common and returns the builder, so a caller can
// chain on fields that only one painter has. A new painter type needs members with these same
// names and types, or the template does not compile.
template <class P>
engine::ComponentRegistry::Builder<P> RegisterPainter(const char* name) {
    // The casts matter when a member is inherited: &P::radius then has the type of a pointer into
    // the base class that declares it, and the cast turns it into a pointer into P, the class this
    // builder is for.
    return engine::ComponentRegistry::Get()
        .Register<P>(name)
        .Field("radius", static_cast<float P::*>(&P::radius))
        .Field("hardness", static_cast<float P::*>(&P::hardness))
        .Field("opacity", static_cast<float P::*>(&P::opacity))
        .Field("color", static_cast<engine::Color P::*>(&P::color))
        .Field("blendMode", static_cast<engine::PaintBlendMode P::*>(&P::blendMode))
        .Field("scorchColor", static_cast<engine::Color P::*>(&P::scorchColor))
        .Field("scorchScale", static_cast<float P::*>(&P::scorchScale))
        .Field("scorchOpacity", static_cast<float P::*>(&P::scorchOpacity))
        .Field("scorchHardness", static_cast<float P::*>(&P::scorchHardness));
}

}  // namespace

void RegisterPlanetComponents() {
    auto& r = engine::ComponentRegistry::Get();
    // The names are plain strings that the compiler does not check against the members. Renaming a
    // member leaves its registered name as it was, and a misspelt string still compiles.
    r.Register<PlanetMgr>("PlanetMgr")
        .Field("initialSliceDefaultValue", &PlanetMgr::initialSliceDefaultValue)
        .Field("posLeft", &PlanetMgr::posLeft)
        .Field("posRight", &PlanetMgr::posRight)
        .Field("posCenter", &PlanetMgr::posCenter)
        .Field("scalePlanetCenter", &PlanetMgr::scalePlanetCenter)
        .Field("scalePlanetLeftRight", &PlanetMgr::scalePlanetLeftRight)
        .Field("def_Euler_Surface", &PlanetMgr::def_Euler_Surface)
        .Field("timeHeat", &PlanetMgr::timeHeat)
        .Field("cuverHeating", &PlanetMgr::cuverHeating);
    RegisterPainter<SurfaceSpherePainter>("SurfaceSpherePainter");
    // shapeSeed exists for the decal painter alone, so it is chained here instead of going into
    // the shared template.
    RegisterPainter<SurfaceDecalPainter>("SurfaceDecalPainter").Field("shapeSeed", &SurfaceDecalPainter::shapeSeed);
    // The last two names differ from their members: "width" and "height" set textureWidth and
    // textureHeight.
    r.Register<PlanetSurfaceLook>("PlanetSurfaceLook")
        .Field("planet", &PlanetSurfaceLook::planet)
        .Field("part", &PlanetSurfaceLook::part)
        .Field("radius", &PlanetSurfaceLook::radius)
        .Field("segments", &PlanetSurfaceLook::segments)
        .Field("width", &PlanetSurfaceLook::textureWidth)
        .Field("height", &PlanetSurfaceLook::textureHeight);
    r.Register<MaterialMgr>("MaterialMgr")
        .Field("mat_nebula_skies", &MaterialMgr::mat_nebula_skies)
        .Field("mat_surface_planet", &MaterialMgr::mat_surface_planet)
        .Field("mat_cloud_earth", &MaterialMgr::mat_cloud_earth);
    r.Register<SpriteMgr>("SpriteMgr")
        .Field("spriteNebulas", &SpriteMgr::spriteNebulas)
        .Field("spritePlanets", &SpriteMgr::spritePlanets)
        .Field("spriteWeapons", &SpriteMgr::spriteWeapons)
        .Field("spriteWeaponUVX", &SpriteMgr::spriteWeaponUVX)
        .Field("spriteCityUIs", &SpriteMgr::spriteCityUIs)
        .Field("countNebulas", &SpriteMgr::countNebulas)
        .Field("countPlanets", &SpriteMgr::countPlanets)
        .Field("countWeapons", &SpriteMgr::countWeapons)
        .Field("countWeaponUVX", &SpriteMgr::countWeaponUVX)
        .Field("countCities", &SpriteMgr::countCities)
        .Field("pictureSize", &SpriteMgr::pictureSize);
    // This class registers a method and no fields, so EnterGame can be found by its name.
    r.Register<UIChoosePlanet>("UIChoosePlanet").Method("EnterGame", &UIChoosePlanet::EnterGame);
    r.Register<UIGameplay>("UIGameplay")
        .Field("spacing_item_bg", &UIGameplay::spacing_item_bg)
        .Field("spacing_item_planet", &UIGameplay::spacing_item_planet)
        .Field("spacing_item_weapon", &UIGameplay::spacing_item_weapon)
        .Field("colorActive", &UIGameplay::colorActive)
        .Field("colorDefault", &UIGameplay::colorDefault);
    // The planet scene's rig carries the laser beam and the thunder emitter.
    RegisterPlanetStrikeComponents();
    RegisterPlanetCraftComponents();
    RegisterPlanetCraftShipComponents();
}
