#!/usr/bin/env python3
"""Writes the city's aircraft: the helicopter ("WeaponsUVX/Helicopter") with its bullet and
bullet impact, the bomber ("WeaponsUVX/Bomber") with its bomb and bomb blast, and their
paint. Everything is built from the engine's procedural meshes.

    python3 tools/attackers/make_gunships.py [content folder]   # default: the repository's

The output is deterministic; run it after changing a number here and commit every file.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from templategen import content_folder, mesh, node, r, write_json  # noqa: E402

CONTENT = content_folder()


def particles(name, rotation=None, position=None, **fields):
    ps = {"type": "ParticleSystem", "loop": False, "rateOverTime": 0, "simulationSpace": 1}
    ps.update(fields)
    return node(name, position=position, rotation=rotation, components=[ps])


def material(color, gloss, texture=None):
    props = {"_Color": r(color)}
    if texture:
        props["_MainTex"] = texture
    props["_Glossiness"] = gloss
    props["_RimColor"] = [0.05, 0.06, 0.08]
    return {"shader": "Standard", "properties": props}


# --- paint -------------------------------------------------------------------------------

OLIVE = "Materials/Aircraft/HeliOlive"
HULL = "Materials/Aircraft/BomberHull"
DARK = "Materials/Aircraft/AircraftDark"
GLASS = "Materials/City/CarGlass"
STRIPE = "Materials/City/CarYellow"
RED = "Materials/City/CarRed"
GLOW = "Effects/Materials/Glow"

MATERIALS = {
    "HeliOlive": material([0.2, 0.3, 0.12], 0.35),
    "BomberHull": material([1, 1, 1], 0.5, "texture:rock?size=128&seed=41&scale=3&color1=#8e99a3&color2=#b9c2ca"),
    "AircraftDark": material([0.09, 0.09, 0.1], 0.4),
}


def spin(path, axis, period):
    """A looping whole turn about one local axis."""
    end = [0, 0, 0]
    end[axis] = 360
    return {"path": path, "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": period, "v": end}]}


# --- the helicopter ----------------------------------------------------------------------

HELI_SCALE = 3.0
HELI_PITCH = 8        # nose down in forward flight
GUN_DOWN = 45         # the bullets leave 45 degrees below the horizon: 28 up, 28 ahead
GUN_POD_X = 0.85      # the pods' distance from the centre line (model units)
GUN_TOE_IN = 3        # degrees each gun turns inwards, so both streams meet on the ground ahead
HELI_MUZZLES = ["muzzleLeft", "muzzleRight"]


def rotor(blades, length, width, thickness):
    parts = [mesh("hub", "mesh:cylinder?radius=0.16&height=0.22&segments=12", DARK)]
    for k in range(blades):
        parts.append(mesh("blade%d" % k, "mesh:box?x=%g&y=%g&z=%g" % (length, thickness, width), DARK,
                          position=[0, 0, 0], rotation=[0, 180.0 * k / blades, 0]))
    return parts


def gun_pod(side):
    s = -1 if side == "Left" else 1
    flash = node("flash", active=False, children=[
        mesh("core", "mesh:sphere?radius=0.28&segments=10", GLOW, scale=[1, 1, 1.8], position=[0, 0, 0.3]),
        mesh("star", "mesh:box?x=0.9&y=0.08&z=0.08", GLOW),
        mesh("star2", "mesh:box?x=0.08&y=0.9&z=0.08", GLOW),
    ])
    muzzle = node("muzzle" + side, position=[0, 0, 0.55], rotation=[GUN_DOWN - HELI_PITCH, -GUN_TOE_IN * s, 0],
                  children=[flash])
    return node("pod" + side, position=[GUN_POD_X * s, -0.35, 0.35], children=[
        mesh("pylon", "mesh:box?x=0.5&y=0.08&z=0.5", OLIVE, position=[-0.25 * s, 0.08, 0]),
        mesh("barrel", "mesh:cylinder?radius=0.11&height=1.0&segments=10", DARK, rotation=[90, 0, 0]),
        muzzle,
    ])


def helicopter_model():
    return node("Model", rotation=[HELI_PITCH, 0, 0], scale=[HELI_SCALE] * 3, children=[
        mesh("cabin", "mesh:sphere?radius=0.8&segments=20", OLIVE, scale=[1.05, 1.0, 1.6]),
        mesh("canopy", "mesh:sphere?radius=0.62&segments=16", GLASS, position=[0, 0.12, 0.72], scale=[0.95, 0.8, 1.0]),
        mesh("engine", "mesh:box?x=0.7&y=0.35&z=1.0", OLIVE, position=[0, 0.82, -0.15]),
        mesh("boom", "mesh:cylinder?radius=0.17&height=2.6&segments=10", OLIVE, position=[0, 0.2, -2.2],
             rotation=[90, 0, 0]),
        mesh("fin", "mesh:box?x=0.08&y=0.85&z=0.55", OLIVE, position=[0, 0.62, -3.35]),
        mesh("tailplane", "mesh:box?x=1.0&y=0.06&z=0.35", OLIVE, position=[0, 0.25, -3.1]),
        mesh("stripe", "mesh:box?x=0.06&y=0.2&z=1.2", STRIPE, position=[0.2, 0.28, -2.0]),
        mesh("stripe2", "mesh:box?x=0.06&y=0.2&z=1.2", STRIPE, position=[-0.2, 0.28, -2.0]),
        mesh("skidLeft", "mesh:box?x=0.08&y=0.08&z=2.0", DARK, position=[-0.62, -0.95, 0.05]),
        mesh("skidRight", "mesh:box?x=0.08&y=0.08&z=2.0", DARK, position=[0.62, -0.95, 0.05]),
        mesh("strutLeft", "mesh:box?x=0.06&y=0.4&z=0.06", DARK, position=[-0.55, -0.75, 0.4]),
        mesh("strutRight", "mesh:box?x=0.06&y=0.4&z=0.06", DARK, position=[0.55, -0.75, 0.4]),
        mesh("beacon", "mesh:sphere?radius=0.08&segments=8", RED, position=[0, 0.72, 0.3]),
        node("rotorMain", position=[0, 1.08, -0.1], children=rotor(4, 6.6, 0.3, 0.05)),
        node("rotorTail", position=[0.16, 0.6, -3.4], rotation=[0, 0, 90], children=[
            node("spinner", children=rotor(2, 1.3, 0.16, 0.04))]),
        gun_pod("Left"), gun_pod("Right"),
    ])


def helicopter_animator():
    model = "Model"
    fly = {"name": "Helicopter_Fly", "loop": True, "length": 0.24, "tracks": [
        spin(model + "/rotorMain", 1, 0.24), spin(model + "/rotorTail/spinner", 1, 0.12)]}
    flashes = ["%s/pod%s/muzzle%s/flash" % (model, side, side) for side in ("Left", "Right")]
    idle = {"name": "Guns_Idle", "loop": True, "length": 1, "tracks": [
        {"path": f, "property": "active", "keys": [{"t": 0, "v": 0, "ease": "Constant"}]} for f in flashes]}
    shoot = {"name": "Shoot", "loop": False, "length": 0.09, "tracks": []}
    for i, f in enumerate(flashes):
        shoot["tracks"].append({"path": f, "property": "active", "keys": [
            {"t": 0, "v": 1, "ease": "Constant"}, {"t": 0.07, "v": 0, "ease": "Constant"}]})
        # The two flashes flare a little out of step.
        big, small = (1.25, 0.7) if i == 0 else (0.8, 1.2)
        shoot["tracks"].append({"path": f, "property": "scale", "keys": [
            {"t": 0, "v": big, "ease": "OutQuad"}, {"t": 0.07, "v": small}]})
    return {"type": "Animator", "layers": [
        {"name": "Base Layer", "default": "Helicopter_Fly", "states": [fly]},
        {"name": "Guns", "default": "Guns_Idle", "states": [idle, shoot]},
    ]}


def helicopter():
    return {
        "name": "Helicopter", "layer": "weapon",
        "components": [
            {"type": "HelicopterController", "bulletPrefab": "WeaponsUVX/HelicopterBullet",
             "pointSpawnBullet": HELI_MUZZLES, "fireRate": 0.12, "speed": 14},
            helicopter_animator(),
        ],
        "children": [helicopter_model()],
    }


def bullet():
    return {
        "name": "HelicopterBullet", "layer": "bullet",
        "components": [
            {"type": "Rigidbody", "mass": 0.05, "useGravity": False, "drag": 0, "angularDrag": 0},
            {"type": "SphereCollider", "radius": 0.22, "isTrigger": True},
            {"type": "BaseBulletController", "speed": 46, "explosionEffect": "EffectsUVX/BulletImpact", "damage": 14},
            # A bullet that meets nothing is gone before it could leave the city.
            {"type": "AutoDeSpawn", "timeDelay": 1.6},
        ],
        "children": [
            mesh("tracer", "mesh:capsule?segments=8&radius=0.14&height=1.5", GLOW, rotation=[90, 0, 0]),
            node("trail", position=[0, 0, -0.3], components=[{
                "type": "TrailRenderer", "time": 0.1, "startWidth": 0.26, "endWidth": 0,
                "startColor": [1, 0.85, 0.45, 1], "endColor": [1, 0.5, 0.15, 0], "minVertexDistance": 0.1,
                "material": "Effects/Materials/Fire", "sortingOrder": 2}]),
        ],
    }


def bullet_impact():
    return {
        "name": "BulletImpact",
        "components": [{"type": "BaseEffectControllerUVX"}, {"type": "AutoDeSpawn", "timeDelay": 1.0}],
        "children": [
            particles("flash", duration=0.1, bursts=[[0, 1]], shape=0, radius=0.05, startLifetime=[0.06, 0.1],
                      startSpeed=0, startSize=[2.2, 3.0], startColor=[[1, 0.85, 0.5], [1, 1, 0.85]],
                      colorOverLifetime=[[1, 1, 1, 1], [1, 0.6, 0.2, 0]], material="Effects/Materials/Fire",
                      sortingOrder=3),
            particles("sparks", rotation=[-90, 0, 0], duration=0.1, bursts=[[0, 9]], shape=1, angle=70, radius=0.1,
                      startLifetime=[0.25, 0.5], startSpeed=[5, 10], startSize=[0.1, 0.2], gravityModifier=1.0,
                      startColor=[[1, 0.8, 0.4], [1, 0.97, 0.8]], sizeOverLifetime=[1, 0.2],
                      colorOverLifetime=[[1, 1, 1, 1], [1, 0.4, 0.1, 0]], material="Effects/Materials/Spark",
                      sortingOrder=4),
            particles("dust", rotation=[-90, 0, 0], duration=0.2, bursts=[[0, 3]], shape=1, angle=45, radius=0.3,
                      startLifetime=[0.5, 0.9], startSpeed=[0.8, 1.8], startSize=[1.4, 2.2],
                      startColor=[[0.5, 0.47, 0.42, 0.5], [0.62, 0.58, 0.52, 0.6]], sizeOverLifetime=[0.8, 2.0],
                      colorOverLifetime=[[1, 1, 1, 1], [1, 1, 1, 0]], material="Effects/Materials/Smoke",
                      sortingOrder=1),
        ],
    }


# --- the bomber --------------------------------------------------------------------------

BOMBER_SCALE = 1.8
DOOR_OPEN = 80        # degrees each bay door swings down


def engine_nacelle(name, x):
    prop = node("prop", position=[0, 0, 0.95], children=[
        mesh("spinner", "mesh:cone?radius=0.16&height=0.3&segments=10", RED, rotation=[90, 0, 0]),
        mesh("blade0", "mesh:box?x=0.12&y=1.7&z=0.04", DARK),
        mesh("blade1", "mesh:box?x=0.12&y=1.7&z=0.04", DARK, rotation=[0, 0, 60]),
        mesh("blade2", "mesh:box?x=0.12&y=1.7&z=0.04", DARK, rotation=[0, 0, 120]),
    ])
    return node(name, position=[x, -0.15, 0.6], children=[
        mesh("nacelle", "mesh:cylinder?radius=0.3&height=1.6&segments=12", HULL, rotation=[90, 0, 0]),
        mesh("cowl", "mesh:cylinder?radius=0.33&height=0.3&segments=12", DARK, position=[0, 0, 0.72],
             rotation=[90, 0, 0]),
        prop,
    ])


def bay_door(side):
    s = -1 if side == "Left" else 1
    # The hinge runs along the fuselage at the belly's edge; the plate hangs inwards from it.
    return node("bayDoor" + side, position=[0.42 * s, -0.78, 0.1], children=[
        mesh("plate", "mesh:box?x=0.42&y=0.06&z=2.4", DARK, position=[-0.21 * s, 0, 0])])


def bomber_model():
    nacelles = [engine_nacelle("engine%d" % i, x) for i, x in enumerate([-4.2, -2.2, 2.2, 4.2])]
    return node("Model", scale=[BOMBER_SCALE] * 3, children=[
        mesh("fuselage", "mesh:cylinder?radius=0.82&height=8.6&segments=18", HULL, rotation=[90, 0, 0]),
        mesh("nose", "mesh:sphere?radius=0.82&segments=18", HULL, position=[0, 0, 4.3], scale=[1, 1, 1.3]),
        mesh("cockpit", "mesh:sphere?radius=0.5&segments=14", GLASS, position=[0, 0.45, 4.15], scale=[1, 0.7, 1.4]),
        mesh("tailcone", "mesh:cone?radius=0.82&height=2.2&segments=18", HULL, position=[0, 0, -4.3],
             rotation=[-90, 0, 0]),
        mesh("wing", "mesh:box?x=12.5&y=0.22&z=2.0", HULL, position=[0, -0.1, 0.5]),
        mesh("wingStripeLeft", "mesh:box?x=1.0&y=0.24&z=2.02", STRIPE, position=[-5.4, -0.1, 0.5]),
        mesh("wingStripeRight", "mesh:box?x=1.0&y=0.24&z=2.02", STRIPE, position=[5.4, -0.1, 0.5]),
        mesh("tailplane", "mesh:box?x=4.6&y=0.16&z=1.2", HULL, position=[0, 0.25, -5.2]),
        mesh("fin", "mesh:box?x=0.16&y=2.0&z=1.5", HULL, position=[0, 1.2, -5.3]),
        mesh("finTip", "mesh:box?x=0.18&y=0.4&z=1.2", RED, position=[0, 2.1, -5.25]),
        mesh("bay", "mesh:box?x=0.86&y=0.1&z=2.4", DARK, position=[0, -0.7, 0.1]),
        bay_door("Left"), bay_door("Right"),
        node("firepoint", position=[0, -1.3, 0.1]),
    ] + nacelles)


def bomber_animator():
    props = [spin("Model/engine%d/prop" % i, 2, 0.16 + 0.01 * i) for i in range(4)]
    cruise = {"name": "Bomber_Cruise", "loop": True, "length": 0.16, "tracks": props}

    def doors(state, a, b, length, ease):
        return {"name": state, "loop": False, "length": length, "tracks": [
            {"path": "Model/bayDoorLeft", "property": "rotation", "keys": [
                {"t": 0, "v": [0, 0, -a], "ease": ease}, {"t": length, "v": [0, 0, -b]}]},
            {"path": "Model/bayDoorRight", "property": "rotation", "keys": [
                {"t": 0, "v": [0, 0, a], "ease": ease}, {"t": length, "v": [0, 0, b]}]}]}
    closed = doors("BayClosed", 0, 0, 1, "Constant")
    closed["loop"] = True
    return {"type": "Animator", "layers": [
        {"name": "Base Layer", "default": "Bomber_Cruise", "states": [cruise]},
        {"name": "Bay", "default": "BayClosed",
         "states": [closed, doors("OpenBay", 0, DOOR_OPEN, 0.45, "OutBack"), doors("CloseBay", DOOR_OPEN, 0, 0.6, "InOutSine")]},
    ]}


def bomber():
    return {
        "name": "Bomber", "layer": "weapon",
        "components": [
            {"type": "BomberController", "speed": 16, "bombPrefab": "WeaponsUVX/BomberBomb"},
            bomber_animator(),
        ],
        "children": [bomber_model()],
    }


def bomb():
    return {
        "name": "BomberBomb", "layer": "weapon",
        "components": [
            {"type": "Rigidbody", "mass": 20, "useGravity": True, "drag": 0, "angularDrag": 0},
            {"type": "CapsuleCollider", "radius": 0.45, "height": 2.0, "direction": 2},
            {"type": "BombController", "damage": 300, "radius": 6, "prefab_explosion": "EffectsUVX/BombExplosion"},
        ],
        "children": [
            # Pale against the dark streets it falls towards.
            mesh("casing", "mesh:capsule?segments=12&radius=0.45&height=1.9", HULL, rotation=[90, 0, 0]),
            mesh("band", "mesh:cylinder?radius=0.47&height=0.16&segments=12", RED, position=[0, 0, 0.45],
                 rotation=[90, 0, 0]),
            mesh("finH", "mesh:box?x=1.1&y=0.06&z=0.42", RED, position=[0, 0, -0.95]),
            mesh("finV", "mesh:box?x=0.06&y=1.1&z=0.42", RED, position=[0, 0, -0.95]),
            node("trail", position=[0, 0, -0.6], components=[{
                "type": "TrailRenderer", "time": 0.35, "startWidth": 0.35, "endWidth": 0,
                "startColor": [0.85, 0.85, 0.85, 0.55], "endColor": [0.8, 0.8, 0.8, 0], "minVertexDistance": 0.2,
                "material": "Effects/Materials/Smoke"}]),
        ],
    }


def bomb_explosion():
    return {
        "name": "BombExplosion",
        "components": [{"type": "BaseEffectControllerUVX"}, {"type": "AutoDeSpawn", "timeDelay": 3.0}],
        "children": [
            particles("flash", duration=0.2, bursts=[[0, 3]], shape=0, radius=0.2, startLifetime=[0.12, 0.22],
                      startSpeed=0, startSize=[9, 12], startColor=[[1, 0.85, 0.6], [1, 1, 0.9]],
                      sizeOverLifetime=[0.6, 1.5], colorOverLifetime=[[1, 1, 1, 1], [1, 0.5, 0.2, 0]],
                      material="Effects/Materials/Fire", sortingOrder=3),
            particles("fireball", rotation=[-90, 0, 0], duration=0.3, bursts=[[0, 60]], shape=1, angle=75,
                      radius=1.2, startLifetime=[0.6, 1.1], startSpeed=[4, 10], startSize=[2.4, 4.2],
                      startColor=[[1, 0.32, 0.05], [1, 0.68, 0.2]], sizeOverLifetime=[0.6, 2.2],
                      colorOverLifetime=[[1, 1, 1, 1], [0.45, 0.07, 0.02, 0]], material="Effects/Materials/Fire",
                      sortingOrder=2),
            particles("sparks", rotation=[-90, 0, 0], duration=0.3, bursts=[[0, 60]], shape=1, angle=80, radius=0.4,
                      startLifetime=[0.6, 1.1], startSpeed=[9, 18], startSize=[0.18, 0.34], gravityModifier=1.0,
                      startColor=[[1, 0.75, 0.35], [1, 0.97, 0.8]], sizeOverLifetime=[1, 0.2],
                      colorOverLifetime=[[1, 1, 1, 1], [1, 0.35, 0.05, 0]], material="Effects/Materials/Spark",
                      sortingOrder=4),
            particles("smoke", rotation=[-90, 0, 0], duration=0.5, bursts=[[0.08, 24]], shape=1, angle=50,
                      radius=1.6, startLifetime=[1.6, 2.6], startSpeed=[1.5, 4.5], startSize=[2.6, 4.2],
                      startColor=[[0.3, 0.28, 0.26, 0.6], [0.45, 0.42, 0.38, 0.7]], sizeOverLifetime=[0.8, 2.4],
                      colorOverLifetime=[[1, 1, 1, 1], [1, 1, 1, 0]], material="Effects/Materials/Smoke",
                      sortingOrder=1),
        ],
    }


def write(folder, name, tree):
    write_json(os.path.join(CONTENT, folder, name + ".json"), tree)


if __name__ == "__main__":
    for name, m in MATERIALS.items():
        write("Materials/Aircraft", name, m)
    write("WeaponsUVX", "Helicopter", helicopter())
    write("WeaponsUVX", "HelicopterBullet", bullet())
    write("EffectsUVX", "BulletImpact", bullet_impact())
    write("WeaponsUVX", "Bomber", bomber())
    write("WeaponsUVX", "BomberBomb", bomb())
    write("EffectsUVX", "BombExplosion", bomb_explosion())
