#!/usr/bin/env python3
"""Writes the planet attack ships' templates (gunship, laser ships, planet-destroyer, shield
ship), the gunship's bullet and impact, and the ships' materials into content/.

Every ship is built from the engine's procedural mesh recipes; run from the repository root:
    python3 tools/craft/make_craft.py [content folder]   # default: the repository's
The output is deterministic: running it again reproduces the committed files byte for byte.
"""
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from templategen import write_json  # noqa: E402

# The content folder to write into: the repository's, or the one named on the command line.
ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")


def write(path, data):
    write_json(os.path.join(ROOT, path + ".json"), data, indent=2)


def r(x):
    return round(x, 4)


def mesh(name, recipe, material, position=(0, 0, 0), rotation=(0, 0, 0), scale=None, children=None, **extra):
    o = {"name": name, "position": [r(v) for v in position], "rotation": [r(v) for v in rotation],
         "components": [{"type": "MeshRenderer", "mesh": recipe, "material": material}]}
    if scale is not None:
        o["scale"] = scale if isinstance(scale, (int, float)) else [r(v) for v in scale]
    if children:
        o["children"] = children
    o.update(extra)
    return o


def node(name, position=(0, 0, 0), rotation=(0, 0, 0), children=None, components=None, **extra):
    o = {"name": name, "position": [r(v) for v in position], "rotation": [r(v) for v in rotation]}
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    o.update(extra)
    return o


HULL = "Effects/Materials/ShipHull"
PLATE = "Effects/Materials/ShipPlate"
ACCENT = "Effects/Materials/ShipAccent"
GLOW = "Effects/Materials/Glow"
FIRE = "Effects/Materials/Fire"


def exhaust(name, position, size, color, rate=90):
    """An engine nozzle's flame, pointing backwards (-z), with a steady glow at the nozzle."""
    flame = {"type": "ParticleSystem", "loop": True, "material": FIRE, "duration": 1, "rateOverTime": rate,
             "shape": 1, "angle": 6, "radius": r(size * 0.25), "startLifetime": [0.08, 0.16],
             "startSpeed": [2.5, 4.5], "startSize": [r(size * 0.9), r(size * 1.3)],
             "startColor": [color + [1], [1, 1, 0.95, 1]], "sizeOverLifetime": [1, 0.2],
             "colorOverLifetime": [[1, 1, 1, 1], color[:2] + [color[2] * 0.5, 0]], "simulationSpace": 0,
             "sortingOrder": 3}
    return node(name, position, (0, 180, 0), components=[flame],
                children=[mesh("nozzle glow", "mesh:sphere?segments=12&radius=%g" % r(size * 0.45), GLOW)])


def beam(color_glow, color_core, width):
    """The beam object of a laser ship: inactive, along the ship's nose, with its end glow."""
    def line(name, w0, w1, c0, c1, material, order):
        return node(name, components=[{"type": "LineRenderer", "positions": [[0, 0, 0], [0, 0, 10]],
                                       "useWorldSpace": False, "startWidth": r(w0), "endWidth": r(w1),
                                       "startColor": c0, "endColor": c1, "material": material,
                                       "sortingOrder": order}])
    return {"name": "laser", "layer": "weapon", "active": False,
            "components": [{"type": "LaserController", "isLookTotarget": False, "flicker": 0.3}],
            "children": [line("line glow", width, width * 1.5, color_glow + [0.8], color_glow + [1],
                              "Effects/Materials/LaserGlow", 1),
                         line("line core", width * 0.18, width * 0.28, color_core + [1], [1, 1, 1, 1],
                              "Effects/Materials/LaserCore", 2),
                         {"template": "Effects/LaserEnd", "name": "endLaser", "position": [0, 0, 10]}]}


def charge_effect(position, radius, color):
    """Sparks drawn in toward the nose while a beam ship charges, around a swelling glow."""
    sparks = {"type": "ParticleSystem", "loop": True, "material": "Effects/Materials/Spark", "duration": 1,
              "rateOverTime": 70, "shape": 0, "radius": r(radius), "startLifetime": [0.35, 0.5],
              "startSpeed": [r(-radius * 2.4), r(-radius * 1.8)], "startSize": [0.08, 0.16],
              "startColor": [color + [1], [1, 1, 1, 1]], "colorOverLifetime": [[1, 1, 1, 0], [1, 1, 1, 1]],
              "simulationSpace": 0, "sortingOrder": 4}
    glow = {"type": "ParticleSystem", "loop": True, "material": GLOW, "duration": 1, "rateOverTime": 24,
            "shape": 0, "radius": 0.01, "startLifetime": 0.25, "startSpeed": 0,
            "startSize": [r(radius * 1.1), r(radius * 1.6)], "startColor": [color + [0.7], color + [0.9]],
            "sizeOverLifetime": [0.4, 1.0], "colorOverLifetime": [[1, 1, 1, 1], [1, 1, 1, 0]],
            "simulationSpace": 0, "sortingOrder": 3}
    return node("EffectConvergent", position, components=[sparks, glow], active=False)


def materials():
    write("Effects/Materials/ShipHull", {"shader": "Standard", "properties": {
        "_Color": [0.42, 0.45, 0.52], "_MainTex": "texture:white", "_Glossiness": 0.7, "_RimColor": [0.25, 0.3, 0.42]}})
    write("Effects/Materials/ShipPlate", {"shader": "Standard", "properties": {
        "_Color": [0.2, 0.22, 0.27], "_MainTex": "texture:white", "_Glossiness": 0.45, "_RimColor": [0.15, 0.18, 0.26]}})
    write("Effects/Materials/ShipAccent", {"shader": "Standard", "properties": {
        "_Color": [0.85, 0.32, 0.12], "_MainTex": "texture:white", "_Glossiness": 0.55, "_RimColor": [0.5, 0.2, 0.1]}})
    write("Effects/Materials/ShieldField", {"shader": "Particle", "queue": "additive", "properties": {
        "_MainTex": "texture:white", "_TintColor": [0.3, 0.8, 1, 0.55], "_Intensity": 0.9}})


def warship():
    muzzles = []
    guns = []
    for i, x in enumerate((-1.05, -0.55, 0.55, 1.05)):
        muzzles.append(node("muzzle %d" % i, (x, -0.05, 0.95)))
        guns.append(mesh("gun %d" % i, "mesh:cylinder?segments=8&radius=0.05&height=0.7", PLATE,
                         (x, -0.05, 0.55), (90, 0, 0)))
    children = [
        mesh("model", "mesh:capsule?segments=16&radius=0.32&height=2.2", HULL, rotation=(90, 0, 0)),
        mesh("nose", "mesh:cone?segments=16&radius=0.32&height=0.6", ACCENT, (0, 0, 1.35), (90, 0, 0)),
        mesh("cockpit", "mesh:sphere?segments=16&radius=0.2", GLOW, (0, 0.24, 0.55), scale=[1, 0.6, 1.6]),
        mesh("wings", "mesh:box?x=2.5&y=0.07&z=0.8", PLATE, (0, -0.05, 0.1)),
        mesh("wing stripe", "mesh:box?x=2.3&y=0.08&z=0.12", ACCENT, (0, -0.05, 0.42)),
        mesh("tail", "mesh:box?x=0.06&y=0.6&z=0.5", PLATE, (0, 0.32, -0.8)),
        mesh("engine left", "mesh:cylinder?segments=12&radius=0.16&height=0.8", PLATE, (-0.5, -0.05, -0.65), (90, 0, 0)),
        mesh("engine right", "mesh:cylinder?segments=12&radius=0.16&height=0.8", PLATE, (0.5, -0.05, -0.65), (90, 0, 0)),
        exhaust("exhaust left", (-0.5, -0.05, -1.08), 0.32, [0.5, 0.75, 1]),
        exhaust("exhaust right", (0.5, -0.05, -1.08), 0.32, [0.5, 0.75, 1]),
        exhaust("exhaust main", (0, 0, -1.12), 0.4, [0.5, 0.75, 1]),
    ] + guns + [node("firepoints", children=muzzles)]
    write("Weapons/Warship1", {
        "name": "Warship1", "layer": "weapon",
        "components": [
            {"type": "Rigidbody", "mass": 1, "useGravity": False, "drag": 0, "angularDrag": 0},
            {"type": "SphereCollider", "radius": 0.45},
            {"type": "MissileFollow", "speed": 6},
            {"type": "Warship1Controller", "bulletPrefab": "Weapons/BulletWarship", "fireRate": 0.35}],
        "children": children})


def bullet():
    write("Weapons/BulletWarship", {
        "name": "BulletWarship", "layer": "bullet",
        "components": [
            {"type": "Rigidbody", "mass": 0.05, "useGravity": False, "drag": 0, "angularDrag": 0},
            {"type": "SphereCollider", "radius": 0.12, "isTrigger": True},
            {"type": "BaseBullet", "speed": 24, "explosionEffect": "Effects/BulletWarshipImpact", "power": 1,
             "radiusHole": 0.45, "radiusSurface": 0.6},
            # A bullet fired past the planet (the ship turns while it fires) gives itself back.
            {"type": "AutoDeSpawn", "timeDelay": 2.5}],
        "children": [
            mesh("streak", "mesh:capsule?segments=8&radius=0.07&height=0.6", GLOW, rotation=(90, 0, 0)),
            node("trail", (0, 0, -0.2), components=[{"type": "TrailRenderer", "time": 0.12, "startWidth": 0.12,
                                                      "endWidth": 0, "startColor": [0.6, 0.85, 1, 1],
                                                      "endColor": [0.3, 0.5, 1, 0], "minVertexDistance": 0.05,
                                                      "material": FIRE, "sortingOrder": 2}])]})
    sparks = {"type": "ParticleSystem", "loop": False, "material": "Effects/Materials/Spark", "duration": 0.1,
              "rateOverTime": 0, "bursts": [[0, 18]], "shape": 0, "radius": 0.05,
              "startLifetime": [0.2, 0.4], "startSpeed": [2, 5], "startSize": [0.06, 0.12],
              "startColor": [[1, 0.85, 0.5, 1], [1, 1, 0.9, 1]], "colorOverLifetime": [[1, 1, 1, 1], [1, 0.4, 0.1, 0]],
              "simulationSpace": 1, "sortingOrder": 3}
    flash = {"type": "ParticleSystem", "loop": False, "material": GLOW, "duration": 0.1, "rateOverTime": 0,
             "bursts": [[0, 2]], "shape": 0, "radius": 0.01, "startLifetime": 0.15, "startSpeed": 0,
             "startSize": [0.7, 0.9], "startColor": [[0.7, 0.85, 1, 1], [1, 1, 1, 1]],
             "sizeOverLifetime": [0.5, 1.2], "colorOverLifetime": [[1, 1, 1, 1], [1, 1, 1, 0]],
             "simulationSpace": 1, "sortingOrder": 4}
    write("Effects/BulletWarshipImpact", {
        "name": "BulletWarshipImpact",
        "components": [{"type": "AutoDeSpawn", "timeDelay": 0.6}],
        "children": [node("sparks", components=[sparks]), node("flash", components=[flash])]})


def saucer_engines(radius, z, color, count=4, size=0.3):
    out = []
    for i in range(count):
        a = 2 * math.pi * (i + 0.5) / count
        out.append(exhaust("exhaust %d" % i, (math.cos(a) * radius, math.sin(a) * radius, z), size, color, 60))
    return out


def lasership1():
    # A saucer facing the planet with its emitter on the planet side (+z).
    children = [
        mesh("model", "mesh:sphere?segments=32&radius=1", HULL, scale=[1, 1, 0.32]),
        mesh("rim", "mesh:ring?segments=48&inner=0.9&outer=1.25", PLATE, rotation=(90, 0, 0)),
        mesh("dome", "mesh:sphere?segments=24&radius=0.45", PLATE, (0, 0, -0.22), scale=[1, 1, 0.7]),
        mesh("emitter", "mesh:cone?segments=16&radius=0.3&height=0.5", ACCENT, (0, 0, 0.4), (90, 0, 0)),
        mesh("emitter glow", "mesh:sphere?segments=12&radius=0.16", GLOW, (0, 0, 0.62)),
    ] + saucer_engines(1.08, -0.05, [1, 0.5, 0.25]) + [beam([1, 0.25, 0.1], [1, 0.85, 0.7], 0.45)]
    write("Weapons/Lasership1", {
        "name": "Lasership1", "layer": "weapon",
        "components": [{"type": "LaserShip1Controller"}],
        "children": children})


def lasership2():
    # A lance: a long hull with three fins around the beam axis, so its spin shows.
    fins = []
    for i in range(3):
        a = 360.0 * i / 3
        fins.append(node("fin %d" % i, rotation=(0, 0, a), children=[
            mesh("blade", "mesh:box?x=0.06&y=0.9&z=1.6", PLATE, (0, 0.5, -0.2)),
            mesh("tip", "mesh:sphere?segments=8&radius=0.09", GLOW, (0, 0.95, -0.9))]))
    model = node("model", children=[
        mesh("hull", "mesh:capsule?segments=16&radius=0.3&height=2.6", HULL, rotation=(90, 0, 0)),
        mesh("prong", "mesh:cone?segments=12&radius=0.24&height=0.9", ACCENT, (0, 0, 1.55), (90, 0, 0))] + fins)
    children = [
        model,
        exhaust("exhaust", (0, 0, -1.35), 0.5, [0.55, 0.7, 1]),
        charge_effect((0, 0, 2.1), 0.55, [0.55, 0.8, 1]),
        beam([0.35, 0.6, 1], [0.85, 0.95, 1], 0.6)]
    write("Weapons/Lasership2", {
        "name": "Lasership2", "layer": "weapon",
        "components": [{"type": "ShipLaser2", "radiusHole": 1.1, "radiusSurface": 1.4, "radiusWave": 3,
                        "timeConvergent": 2.0, "speed": 9, "shockwaveEffect": "Effects/EffectLaserDestroyShockWave",
                        "rotateSpeed": 180}],
        "children": children})


def destroyer():
    petals = []
    for i in range(4):
        a = 90.0 * i + 45
        petals.append(node("petal %d" % i, rotation=(0, 0, a), children=[
            mesh("plate", "mesh:box?x=0.9&y=0.12&z=1.8", PLATE, (0, 1.05, 0.2), (-12, 0, 0))]))
    states = []
    for name, core, petal, dur in (("default", (0.05, 0.05), (1, 1), 0.01), ("open", (0.05, 1.0), (1, 1.3), 0.9),
                                   ("close", (1.0, 0.05), (1.3, 1), 0.9)):
        tracks = [{"path": "core", "property": "scale", "keys": [{"t": 0, "v": core[0], "ease": "InOutSine"},
                                                                  {"t": dur, "v": core[1]}]}]
        for i in range(4):
            tracks.append({"path": "petal %d" % i, "property": "scale",
                           "keys": [{"t": 0, "v": petal[0], "ease": "InOutSine"}, {"t": dur, "v": petal[1]}]})
        states.append({"name": name, "loop": False, "tracks": tracks})
    body = node("body", components=[{"type": "Animator", "layers": [
        {"name": "Base Layer", "default": "default", "states": states}]}], children=[
        mesh("hull", "mesh:sphere?segments=32&radius=1.3", HULL, scale=[1, 1, 1.4]),
        mesh("belt", "mesh:ring?segments=48&inner=1.2&outer=1.75", ACCENT, rotation=(90, 0, 0)),
        mesh("bridge", "mesh:box?x=0.7&y=0.4&z=0.9", PLATE, (0, 1.25, -0.6)),
        mesh("core", "mesh:sphere?segments=16&radius=0.55", GLOW, (0, 0, 1.2), scale=0.05)] + petals)
    barrels = []
    for i in range(3):
        a = 2 * math.pi * i / 3
        barrels.append(mesh("barrel %d" % i, "mesh:cylinder?segments=10&radius=0.12&height=1.6", PLATE,
                            (math.cos(a) * 0.35, math.sin(a) * 0.35, 1.9), (90, 0, 0)))
    gun = node("contain", children=[mesh("gun hub", "mesh:cylinder?segments=16&radius=0.42&height=0.5", ACCENT,
                                         (0, 0, 1.35), (90, 0, 0))] + barrels)
    children = [body, gun] + saucer_engines(1.1, -1.7, [0.8, 0.45, 1], 3, 0.5) + [
        charge_effect((0, 0, 2.9), 0.8, [0.8, 0.5, 1]),
        beam([0.75, 0.3, 1], [0.95, 0.85, 1], 1.0)]
    write("Weapons/LasershipDestroy", {
        "name": "LasershipDestroy", "layer": "weapon",
        "components": [{"type": "LaserShipDestroyPlanetController", "radiusHole": 1.5, "radiusSurface": 1.8,
                        "radiusWave": 4, "timeConvergent": 2.5, "speed": 8, "rotateSpeed": 180,
                        "targetRotate": [0, 0, 360]}],
        "children": children})


def shield_ship():
    field_radius = 4.4
    corners = []
    for j in range(3):
        a = 2 * math.pi * j / 3
        corners.append(node("corner %d" % j, (math.cos(a) * field_radius, 0, math.sin(a) * field_radius)))
    subs = []
    for j, name in enumerate(("subship", "subship (1)", "subship (2)")):
        a = 2 * math.pi * j / 3
        subs.append(node(name, (math.cos(a) * 0.9, 0, math.sin(a) * 0.9), children=[
            mesh("pod", "mesh:sphere?segments=16&radius=0.3", HULL, scale=[1, 0.6, 1]),
            mesh("pod ring", "mesh:ring?segments=24&inner=0.3&outer=0.45", ACCENT),
            mesh("emitter", "mesh:sphere?segments=10&radius=0.13", GLOW, (0, 0.1, 0))]))
    field = node("Shield", components=[
        {"type": "MeshRenderer", "mesh": "mesh:cylinder?segments=3&radius=%g&height=0.04" % field_radius,
         "material": "Effects/Materials/ShieldField"},
        {"type": "BoxCollider", "size": [5.4, 0.4, 5.0], "center": [0.9, 0, 0]}],
        children=corners, active=False, tag="shield", layer="shield")
    outline = node("Laser", active=False, components=[{
        "type": "LineRenderer", "positions": [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]], "useWorldSpace": False,
        "startWidth": 0.09, "endWidth": 0.09, "startColor": [0.5, 0.9, 1, 1], "endColor": [0.5, 0.9, 1, 1],
        "material": "Materials/LineAdditive", "sortingOrder": 2}])
    ring = node("containSubship", children=subs + [field, outline])
    # The field sits between the ship (outward) and the planet; the ring's y axis is the ship's nose.
    frame = node("frame", (0, 0, -1.5), (90, 0, 0), children=[ring])
    model = node("model", (0, 0, -2.4), children=[
        mesh("hull", "mesh:sphere?segments=24&radius=0.8", HULL, scale=[1.3, 1.3, 0.6]),
        mesh("deck", "mesh:ring?segments=32&inner=0.6&outer=1.2", PLATE, rotation=(90, 0, 0)),
        mesh("beacon", "mesh:sphere?segments=12&radius=0.22", GLOW, (0, 0, 0.4))])
    write("Weapons/ShipShield2", {
        "name": "ShipShield2", "layer": "weapon",
        "components": [
            {"type": "Rigidbody", "mass": 1, "useGravity": False, "isKinematic": True},
            {"type": "ShipShieldController", "speed": 9, "colorShield_Off": [0.15, 0.35, 0.7, 0.12],
             "colorStart": [0.3, 0.8, 1, 0.55], "colorBreak": [1, 0.25, 0.15, 0.55]}],
        "children": [model, frame] + saucer_engines(1.0, -2.7, [0.4, 0.9, 1], 3, 0.35)})


if __name__ == "__main__":
    materials()
    warship()
    bullet()
    lasership1()
    lasership2()
    destroyer()
    shield_ship()
