#!/usr/bin/env python3
"""Writes the planet serpents' templates: the twin dragon ("Weapons/Cyber Twin Dragon") and
the space worm ("Weapons/SpaceWorm"). Both are built from the engine's procedural meshes.

    python3 tools/serpents/make_serpents.py [content folder]   # default: the repository's

The output is deterministic; run it after changing a number here and commit both files.
"""
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from templategen import content_folder, mesh, node, r, write_json  # noqa: E402

CONTENT = content_folder()
OUT = os.path.join(CONTENT, "Weapons")


def beam(name, position, rotation, glow, core):
    """A head beam: two flickering lines along +z and the burn glow at their end."""
    def line(n, width0, width1, c0, c1, material, order):
        return node(n, components=[{
            "type": "LineRenderer", "positions": [[0, 0, 0], [0, 0, 10]], "useWorldSpace": False,
            "startWidth": width0, "endWidth": width1, "startColor": c0, "endColor": c1,
            "material": material, "sortingOrder": order}])
    return node(name, active=False, position=position, rotation=rotation,
                components=[{"type": "LaserController", "isLookTotarget": False, "flicker": 0.3}],
                children=[
                    line("line glow", 0.32, 0.6, glow + [0.8], glow + [1], "Effects/Materials/LaserGlow", 1),
                    line("line core", 0.06, 0.12, core + [1], core + [1], "Effects/Materials/LaserCore", 2),
                    {"template": "Effects/LaserEnd", "name": "endLaser", "position": [0, 0, 10]},
                ])


# --- the twin dragon -------------------------------------------------------------------

DRAGON_SEGMENTS = 30
DRAGON_SCALE = 1.6
DRAGON_SPACING = 0.42 * DRAGON_SCALE
METAL = "Materials/Craft/DragonMetal"
PLATE = "Materials/Craft/DragonPlate"
GLOW = "Materials/Craft/DragonGlow"


def dragon_head(side):
    """One head, nose along +z, pitched down towards the ground it burns."""
    s = -1 if side == "Left" else 1
    parts = [
        mesh("skull", "mesh:box?x=0.42&y=0.3&z=0.62", METAL, position=[0, 0.06, 0.2]),
        mesh("crest", "mesh:box?x=0.12&y=0.1&z=0.5", PLATE, position=[0, 0.24, 0.12]),
        mesh("snout", "mesh:box?x=0.3&y=0.18&z=0.42", METAL, position=[0, 0.0, 0.66]),
        node("jaw", position=[0, -0.1, 0.3], children=[
            mesh("jawPlate", "mesh:box?x=0.28&y=0.07&z=0.62", PLATE, position=[0, 0, 0.26])]),
        mesh("hornInner", "mesh:cone?radius=0.06&height=0.5&segments=10", PLATE, position=[-0.13 * s, 0.26, -0.08],
             rotation=[-62, 0, 0]),
        mesh("hornOuter", "mesh:cone?radius=0.05&height=0.42&segments=10", PLATE, position=[0.15 * s, 0.22, -0.04],
             rotation=[-58, 0, 18 * s]),
        mesh("eyeInner", "mesh:sphere?radius=0.055&segments=10", GLOW, position=[-0.19, 0.11, 0.46]),
        mesh("eyeOuter", "mesh:sphere?radius=0.055&segments=10", GLOW, position=[0.19, 0.11, 0.46]),
        beam("LaserBeam" + side, [0, -0.04, 0.88], [0, 0, 0], [0.25, 0.75, 1.0], [0.85, 0.97, 1.0]),
    ]
    return node("Head" + side, position=[0.42 * s, 0.1, 0.3], rotation=[40, 14 * s, 0], children=parts)


def dragon_segment(k):
    """A body plate with a dorsal spike and side fins; the body tapers to the tail."""
    t = k / (DRAGON_SEGMENTS - 1)
    size = 1.0 - 0.62 * t
    parts = [
        mesh("plate", "mesh:box?x=0.62&y=0.34&z=0.36", METAL),
        mesh("joint", "mesh:sphere?radius=0.2&segments=12", GLOW, position=[0, -0.02, -0.2], scale=[1.1, 0.7, 0.5]),
        mesh("spike", "mesh:cone?radius=0.1&height=0.34&segments=8", PLATE, position=[0, 0.3, -0.04],
             rotation=[-35, 0, 0]),
    ]
    if k % 3 == 0 and k < DRAGON_SEGMENTS - 4:
        parts.append(mesh("fins", "mesh:box?x=1.1&y=0.05&z=0.22", PLATE, position=[0, -0.05, -0.05]))
    if k == DRAGON_SEGMENTS - 1:
        parts.append(mesh("tail", "mesh:cone?radius=0.22&height=0.9&segments=10", PLATE, position=[0, 0, -0.5],
                          rotation=[-90, 0, 0]))
    return node("seg%d" % k, scale=[size, size, size], children=parts)


def attack_state():
    """Jaws open, the left beam fires, then the right; the right outlasts the left."""
    left, right = "Model/containHead/HeadLeft", "Model/containHead/HeadRight"

    def onoff(path, on, off):
        return {"path": path, "property": "active", "keys": [
            {"t": 0, "v": 0, "ease": "Constant"}, {"t": on, "v": 1, "ease": "Constant"}, {"t": off, "v": 0, "ease": "Constant"}]}

    def jaw(path, opened, closes):
        return {"path": path, "property": "rotation", "keys": [
            {"t": 0, "v": [0, 0, 0], "ease": "OutBack"}, {"t": opened, "v": [28, 0, 0]},
            {"t": closes, "v": [28, 0, 0], "ease": "InSine"}, {"t": closes + 0.4, "v": [0, 0, 0]}]}
    return {
        "name": "TwinDragon_Attack_1", "loop": False, "length": 4.2,
        "tracks": [onoff(left + "/LaserBeamLeft", 0.6, 2.9), onoff(right + "/LaserBeamRight", 1.2, 3.6),
                   jaw(left + "/jaw", 0.5, 2.9), jaw(right + "/jaw", 1.1, 3.6)],
        "events": [{"time": 0.6, "function": "HeadLeftAttack"}, {"time": 1.2, "function": "HeadRightAttack"},
                   {"time": 2.9, "function": "StopLaserHeadLeft"}, {"time": 3.6, "function": "StopLaserHeadRight"}],
    }


def idle_state():
    left, right = "Model/containHead/HeadLeft", "Model/containHead/HeadRight"
    return {"name": "TwinDragon_Idle", "loop": True, "length": 2.4, "tracks": [
        {"path": left + "/LaserBeamLeft", "property": "active", "keys": [{"t": 0, "v": 0, "ease": "Constant"}]},
        {"path": right + "/LaserBeamRight", "property": "active", "keys": [{"t": 0, "v": 0, "ease": "Constant"}]},
        {"path": left + "/jaw", "property": "rotation", "keys": [
            {"t": 0, "v": [0, 0, 0], "ease": "InOutSine"}, {"t": 1.2, "v": [8, 0, 0], "ease": "InOutSine"}, {"t": 2.4, "v": [0, 0, 0]}]},
        {"path": right + "/jaw", "property": "rotation", "keys": [
            {"t": 0, "v": [6, 0, 0], "ease": "InOutSine"}, {"t": 1.2, "v": [0, 0, 0], "ease": "InOutSine"}, {"t": 2.4, "v": [6, 0, 0]}]},
    ]}


def dragon():
    head = node("containHead", children=[
        mesh("neck", "mesh:box?x=0.9&y=0.36&z=0.46", METAL, position=[0, 0, -0.05]),
        mesh("collar", "mesh:sphere?radius=0.24&segments=12", GLOW, position=[0, 0.02, -0.2], scale=[1.5, 0.8, 0.6]),
        dragon_head("Left"), dragon_head("Right")])
    body = node("Body", children=[dragon_segment(k) for k in range(DRAGON_SEGMENTS)])
    return {
        "name": "Cyber Twin Dragon", "layer": "weapon",
        "components": [
            {"type": "TwinDragonController",
             # A brisk dive, an even crawl, an unhurried climb out.
             "cuverMove": {"keys": [[0, 0, 1.3, 1.3], [0.5, 0.56, 1.0, 1.0], [1, 1, 0.75, 0.75]]}},
            {"type": "Animator", "layers": [
                {"name": "Base Layer", "default": "TwinDragon_Idle", "states": [idle_state(), attack_state()]}]},
        ],
        "children": [node("Model", scale=[DRAGON_SCALE] * 3, components=[
            {"type": "BoneChainRig", "leader": "containHead", "bones": "Body", "spacing": DRAGON_SPACING,
             "forwardAxis": [0, 0, 1]}], children=[head, body])],
    }


# --- the space worm -----------------------------------------------------------------------

WORM_BONES = 28
WORM_GAP = 0.95
WORM_SPEED = 8.0
SKIN = "Materials/Craft/WormSkin"
RIB = "Materials/Craft/WormRib"
MAW = "Materials/Craft/WormMaw"
WORM_DIGS = [6, 13, 20]


def worm_head():
    """The maw looks down -x: a ring of teeth round a molten throat."""
    parts = [
        mesh("skull", "mesh:sphere?radius=1.0&segments=24", SKIN, scale=[1.15, 0.95, 0.95]),
        mesh("lip", "mesh:cylinder?radius=0.88&height=0.2&segments=24", RIB, position=[-0.95, 0, 0], rotation=[0, 0, 90]),
        mesh("throat", "mesh:sphere?radius=0.66&segments=16", MAW, position=[-0.98, 0, 0], scale=[0.3, 1, 1]),
    ]
    for i in range(10):
        a = 2 * math.pi * i / 10
        y, z = 0.68 * math.cos(a), 0.68 * math.sin(a)
        # Cones point along +y; turned to bite forward (-x).
        parts.append(mesh("tooth%d" % i, "mesh:cone?radius=0.11&height=0.46&segments=8", RIB,
                          position=[-1.12, y, z], rotation=[0, 0, 90]))
    parts.append(node("mouth", position=[-1.0, 0, 0]))
    return node("Head", children=parts)


def worm_bone(k):
    t = k / WORM_BONES
    size = 1.0 - 0.55 * t
    parts = [
        mesh("segment", "mesh:sphere?radius=0.85&segments=16", SKIN, scale=[1.2, 1, 1]),
        mesh("rib", "mesh:cylinder?radius=0.9&height=0.12&segments=20", RIB, position=[0.42, 0, 0], rotation=[0, 0, 90]),
    ]
    if k in WORM_DIGS:
        parts.append(node("digPoint%d" % (WORM_DIGS.index(k) + 1)))
    if k == WORM_BONES:
        parts.append(mesh("tail", "mesh:cone?radius=0.5&height=1.4&segments=12", SKIN, position=[0.75, 0, 0],
                          rotation=[0, 0, -90]))
    # Laid out for the speed: the move divides these positions by (speed + 0.5).
    return node("Bone%d" % k, position=[k * WORM_GAP * (WORM_SPEED + 0.5), 0, 0], scale=[size, size, size],
                children=parts)


def worm():
    bones = [node("Head")] + [worm_bone(k) for k in range(1, WORM_BONES + 1)]
    bones[0] = worm_head()
    return {
        "name": "SpaceWorm", "layer": "weapon",
        "components": [{"type": "SpaceWormController", "speedMove": WORM_SPEED, "radiusDig": 1.5,
                        "radiusClearSurface": 1.9,
                        "pointDigs": ["mouth"] + ["digPoint%d" % (i + 1) for i in range(len(WORM_DIGS))]}],
        "children": [node("WormRig", components=[
            {"type": "BoneChainRig", "leader": "Armature/Head", "bones": "Armature", "spacing": 0,
             "forwardAxis": [-1, 0, 0]}], children=[node("Armature", children=bones)])],
    }


def write(name, tree):
    write_json(os.path.join(OUT, name + ".json"), tree)


if __name__ == "__main__":
    write("Cyber Twin Dragon", dragon())
    write("SpaceWorm", worm())
