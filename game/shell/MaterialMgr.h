// The planet mode's materials, indexed the way the screens and the planet controller ask
// for them: a sky per nebula, a voxel surface material per planet (its "_SliceRange" is
// the radius below which the body glows), and the material of Earth's clouds. Lives on the
// object made from "Manager/MaterialPrefab" and survives scene loads.
//
//   MaterialMgr* mats = MaterialMgr::Current();
//   mats->mat_surface_planet[2].Get()->SetFloat("_SliceRange", 7.0f);
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

class MaterialMgr : public engine::Component {
public:
    std::vector<engine::MaterialRef> mat_nebula_skies;
    std::vector<engine::MaterialRef> mat_surface_planet;
    engine::MaterialRef mat_cloud_earth;

    void Awake() override;
    void OnDestroy() override;

    // The live manager (the last one woken), or null.
    static MaterialMgr* Current();

private:
    static inline engine::Ref<MaterialMgr> current_;
};
