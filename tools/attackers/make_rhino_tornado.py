#!/usr/bin/env python3
"""Writes the city rhino ("WeaponsUVX/Rhino") and tornado ("WeaponsUVX/Tornado") templates and
the rhino's materials, all from the engine's procedural meshes and particles.

    python3 tools/attackers/make_rhino_tornado.py [content folder]   # default: the repository's

The output is deterministic; run it after changing a number here and commit what it writes.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from templategen import content_folder, mesh, node, r, write_json  # noqa: E402

CONTENT = content_folder()

SKIN = "Materials/Attackers/RhinoSkin"
HIDE = "Materials/Attackers/RhinoHide"
HORN = "Materials/Attackers/RhinoHorn"
DARK = "Materials/Attackers/RhinoDark"
SMOKE = "Effects/Materials/Smoke"
SPARK = "Effects/Materials/Spark"

FREEZE_ROTATION = 16 | 32 | 64
CIRCLE, SPHERE = 2, 0
LOCAL, WORLD = 0, 1


def particles(**fields):
    ps = {"type": "ParticleSystem", "loop": True}
    ps.update(fields)
    return ps


def track(path, prop, keys):
    """keys: (time, value[, ease]) tuples."""
    out = []
    for k in keys:
        key = {"t": r(k[0]), "v": r(k[1]) if isinstance(k[1], (list, tuple)) else r(k[1])}
        if len(k) > 2:
            key["ease"] = k[2]
        out.append(key)
    return {"path": path, "property": prop, "keys": out}


def write(path, data):
    write_json(os.path.join(CONTENT, path + ".json"), data)


def materials():
    write(SKIN, {"shader": "Standard", "properties": {
        "_Color": [1.0, 0.95, 0.9],
        "_MainTex": "texture:rock?seed=37&size=128&scale=7&color1=#5a3b28&color2=#a0714f",
        "_Glossiness": 0.08, "_RimColor": [0.16, 0.16, 0.18]}})
    write(HIDE, {"shader": "Standard", "properties": {
        "_Color": [0.95, 0.9, 0.86],
        "_MainTex": "texture:rock?seed=38&size=128&scale=11&color1=#3e281b&color2=#77523a",
        "_Glossiness": 0.06, "_RimColor": [0.12, 0.12, 0.14]}})
    write(HORN, {"shader": "Standard", "properties": {
        "_Color": [0.98, 0.93, 0.78], "_MainTex": "texture:white", "_Glossiness": 0.6, "_RimColor": [0.5, 0.45, 0.3]}})
    # The funnel's swirling core: streaky dust, half see-through, both sides drawn.
    write(FUNNEL, {"shader": "Particle", "queue": "alpha", "properties": {
        "_MainTex": "texture:rock?seed=61&size=128&scale=5&color1=#0a0908&color2=#3a3530",
        "_TintColor": [1, 1, 1, 0.88], "_Intensity": 1.0}})
    write(DARK, {"shader": "Standard", "properties": {
        "_Color": [0.16, 0.14, 0.13], "_MainTex": "texture:white", "_Glossiness": 0.3, "_RimColor": [0.1, 0.1, 0.1]}})


# --- the rhino ----------------------------------------------------------------------------
# The root stands 3 units above the ground (its spawn height) and the model runs along +x.
# The model is drawn at 1 and shown at RHINO_SCALE, lifted so its feet stay on the ground.

RHINO_SCALE = 2.2
RHINO_LIFT = 3.0 * (RHINO_SCALE - 1)

LEGS = {"legFL": (2.1, 0.85), "legFR": (2.1, -0.85), "legBL": (-2.0, 0.85), "legBR": (-2.0, -0.85)}
HIP_Y = -1.45
# The diagonal pairs move together: a trot.
PAIR_A, PAIR_B = ("legFL", "legBR"), ("legFR", "legBL")


def leg(name, x, z):
    return node(name, position=[x, HIP_Y, z], children=[
        mesh("thigh", "mesh:capsule?radius=0.5&height=1.5&segments=12", HIDE, position=[0, -0.45, 0]),
        mesh("shin", "mesh:capsule?radius=0.38&height=1.2&segments=12", HIDE, position=[0, -1.0, 0]),
        mesh("foot", "mesh:cylinder?radius=0.44&height=0.3&segments=12", DARK, position=[0, -1.42, 0])])


def rhino_head():
    """The head on its neck: a long snout with a big front horn and a small one behind it."""
    daze = node("daze", active=False, position=[1.0, 1.3, 0], components=[
        {"type": "Rotator", "degreesPerSecond": [0, 360, 0]},
        particles(duration=1, rateOverTime=26, shape=CIRCLE, radius=0.9,
                  startLifetime=[0.45, 0.7], startSpeed=[0.1, 0.3], startSize=[0.28, 0.45],
                  startColor=[[1, 0.95, 0.4, 1], [1, 0.75, 0.2, 1]], colorOverLifetime=[[1, 1, 1, 1], [1, 1, 1, 0]],
                  simulationSpace=LOCAL, material=SPARK)])
    head = node("head", children=[
        mesh("skull", "mesh:sphere?radius=1&segments=18", SKIN, position=[0.9, -0.2, 0], scale=[1.25, 0.85, 0.8]),
        mesh("snout", "mesh:sphere?radius=1&segments=16", SKIN, position=[1.9, -0.55, 0], scale=[0.85, 0.6, 0.62]),
        mesh("hornFront", "mesh:cone?radius=0.44&height=2.5&segments=14", HORN, position=[2.4, 0.55, 0],
             rotation=[0, 0, -22]),
        mesh("hornBack", "mesh:cone?radius=0.24&height=0.8&segments=12", HORN, position=[1.55, 0.3, 0],
             rotation=[0, 0, -12]),
        mesh("earL", "mesh:cone?radius=0.2&height=0.55&segments=8", HIDE, position=[0.2, 0.6, 0.45], rotation=[25, 0, 10]),
        mesh("earR", "mesh:cone?radius=0.2&height=0.55&segments=8", HIDE, position=[0.2, 0.6, -0.45], rotation=[-25, 0, 10]),
        mesh("eyeL", "mesh:sphere?radius=0.12&segments=8", DARK, position=[1.25, 0.05, 0.62]),
        mesh("eyeR", "mesh:sphere?radius=0.12&segments=8", DARK, position=[1.25, 0.05, -0.62]),
        daze])
    return node("neck", position=[2.9, -0.35, 0], children=[
        mesh("nape", "mesh:sphere?radius=1&segments=16", SKIN, position=[0.1, 0.0, 0], scale=[1.0, 1.05, 0.95]),
        head])


def legs_swing(amplitude, length, pair_first):
    """A leg cycle: each pair swings forward and back, the other pair half a cycle later."""
    out = []
    for name in LEGS:
        first = name in pair_first
        a = amplitude if first else -amplitude
        out.append(track("body/" + name, "rotation", [(0, a, "InOutSine"), (length / 2, -a, "InOutSine"), (length, a)]))
    return out


def run_state():
    length = 0.46
    t = legs_swing(34, length, PAIR_A)
    # Two bounds a cycle: the body rides up as each pair pushes off.
    t.append(track("body", "position", [(0, [0, -0.15, 0], "OutSine"), (length / 4, [0, 0.12, 0], "InSine"),
                                        (length / 2, [0, -0.15, 0], "OutSine"), (3 * length / 4, [0, 0.12, 0], "InSine"),
                                        (length, [0, -0.15, 0])]))
    t.append(track("body/neck", "rotation", [(0, -6, "InOutSine"), (length / 2, 4, "InOutSine"), (length, -6)]))
    t.append(track("body/neck/head/daze", "active", [(0, 0, "Constant")]))
    t.append(track("", "rotation", [(0, [0, 0, -4])]))
    return {"name": "Run", "loop": True, "length": length, "tracks": t}


def take_damage_state():
    """The stagger: the ram throws the head up and rears the body, the legs buckle, stars."""
    t = [track("", "rotation", [(0, [0, 0, 0], "OutQuad"), (0.18, [0, 0, 14], "InOutSine"), (0.55, [5, 0, -5], "InOutSine"),
                                (0.95, [-4, 0, 3], "InOutSine"), (1.4, [0, 0, 0])]),
         track("body/neck", "rotation", [(0, 0, "OutBack"), (0.15, 38, "InOutSine"), (0.5, -14, "InOutSine"),
                                    (0.8, 18, "InOutSine"), (1.1, -8, "InOutSine"), (1.5, 0)]),
         track("body/neck/head/daze", "active", [(0, 0, "Constant"), (0.2, 1, "Constant"), (1.9, 0, "Constant")])]
    for name in LEGS:
        front = name.startswith("legF")
        t.append(track("body/" + name, "rotation", [(0, 0, "OutQuad"), (0.2, -22 if front else 18, "InOutSine"),
                                          (0.6, 8 if front else -6, "InOutSine"), (1.0, 0)]))
    t.append(track("body", "position", [(0, [0, 0, 0], "OutQuad"), (0.25, [0, -0.35, 0], "InOutSine"), (0.9, [0, 0, 0])]))
    return {"name": "TakeDamage", "loop": False, "length": 2.0, "tracks": t}


def walk_back_state():
    length = 0.8
    t = legs_swing(-16, length, PAIR_B)
    t.append(track("body", "position", [(0, [0, -0.05, 0], "InOutSine"), (length / 2, [0, 0.04, 0], "InOutSine"),
                                        (length, [0, -0.05, 0])]))
    # Head low and shaking it off.
    t.append(track("body/neck", "rotation", [(0, -10, "InOutSine"), (length / 2, -4, "InOutSine"), (length, -10)]))
    t.append(track("", "rotation", [(0, [0, 0, 0])]))
    return {"name": "WalkBack", "loop": True, "length": length, "tracks": t}


def idle_state():
    return {"name": "Idle", "loop": True, "length": 2.2, "tracks": [
        track("body", "position", [(0, [0, 0, 0], "InOutSine"), (1.1, [0, 0.07, 0], "InOutSine"), (2.2, [0, 0, 0])]),
        track("body/neck", "rotation", [(0, 0, "InOutSine"), (1.1, -5, "InOutSine"), (2.2, 0)])]}


def attack_state():
    """Layer 1: a butt with the horn, the head drawn up then swung down hard."""
    return {"name": "Attack", "loop": False, "length": 0.7, "tracks": [
        track("body/neck/head", "rotation", [(0, 0, "OutSine"), (0.22, 24, "InCubic"), (0.4, -32, "OutSine"), (0.7, 0)])]}


def rhino():
    body = node("body", children=[
        mesh("barrel", "mesh:sphere?radius=1&segments=24", SKIN, position=[0, -0.3, 0], scale=[3.2, 1.25, 1.3]),
        mesh("shoulders", "mesh:sphere?radius=1&segments=20", SKIN, position=[1.5, 0.05, 0], scale=[1.6, 1.3, 1.25]),
        mesh("rump", "mesh:sphere?radius=1&segments=20", SKIN, position=[-1.8, -0.15, 0], scale=[1.4, 1.2, 1.2]),
        mesh("plateL", "mesh:sphere?radius=1&segments=16", HIDE, position=[0.2, -0.35, 0.85], scale=[2.3, 0.9, 0.55]),
        mesh("plateR", "mesh:sphere?radius=1&segments=16", HIDE, position=[0.2, -0.35, -0.85], scale=[2.3, 0.9, 0.55]),
        mesh("tail", "mesh:capsule?radius=0.12&height=1.0&segments=8", DARK, position=[-3.3, -0.2, 0],
             rotation=[0, 0, 30]),
        rhino_head()] + [leg(name, x, z) for name, (x, z) in LEGS.items()])
    model = node("Model", position=[0, RHINO_LIFT, 0], scale=[RHINO_SCALE] * 3, components=[{"type": "Animator", "layers": [
        {"name": "Base Layer", "default": "Idle",
         "states": [idle_state(), run_state(), take_damage_state(), walk_back_state()]},
        {"name": "Butt", "default": "None", "states": [
            {"name": "None", "loop": True, "length": 1, "tracks": []}, attack_state()]}]}],
        children=[body])
    dust = node("dust", position=[-2.2, -2.9, 0], components=[particles(
        duration=1, rateOverTime=40, shape=SPHERE, radius=2.0, startLifetime=[0.8, 1.4], startSpeed=[0.8, 2.0],
        startSize=[1.8, 3.2], startColor=[[0.55, 0.47, 0.36, 0.55], [0.66, 0.58, 0.46, 0.45]],
        sizeOverLifetime=[0.7, 1.8], colorOverLifetime=[[1, 1, 1, 1], [1, 1, 1, 0]], simulationSpace=WORLD,
        material=SMOKE)])
    return {
        "name": "Rhino", "layer": "weapon",
        "components": [
            {"type": "Rigidbody", "mass": 400, "angularDrag": 5, "constraints": FREEZE_ROTATION},
            # From the ground (3 below the root) to the shoulders, snout to rump. Rounded, so
            # the rubble of a ram slides aside and under it instead of piling up in front.
            {"type": "CapsuleCollider", "radius": r(1.6 * RHINO_SCALE), "height": r(8.8 * RHINO_SCALE), "direction": 0,
             "center": [r(0.9 * RHINO_SCALE), r(RHINO_LIFT - 1.4 * RHINO_SCALE), 0]},
            {"type": "RhinoController", "maxAttack": 3, "speedRun": 12}],
        "children": [model, dust],
    }


# --- the tornado --------------------------------------------------------------------------
# The root is turned so that its local +z is the world's up; the funnel stacks along z.

FUNNEL_LAYERS = 12
FUNNEL_HEIGHT = 30.0
FUNNEL = "Materials/Attackers/TornadoFunnel"


def funnel_layer(k):
    """One ring of the funnel: wider and slower higher up, each turning the other way a little
    faster than the one above. The top rings have the shortest cycles, so when the tornado
    dies down the funnel thins from the top to the dust at its foot."""
    t = k / (FUNNEL_LAYERS - 1)
    z = 0.8 + t * FUNNEL_HEIGHT
    radius = 1.0 + 6.2 * t ** 1.6
    spin = 460 - 240 * t
    # Dark, dusty brown-grey at the foot, storm-cloud grey at the top.
    c = [0.05 + 0.12 * t, 0.045 + 0.12 * t, 0.04 + 0.14 * t]
    return node("funnel%d" % k, position=[0, 0, z], components=[
        {"type": "Rotator", "degreesPerSecond": [0, 0, r(spin)]},
        particles(duration=r(6.5 - 4.5 * t), rateOverTime=r(50 + 30 * t), shape=CIRCLE, radius=r(radius),
                  startLifetime=[0.9, 1.5], startSpeed=[0.2, 0.6], startSize=[r(1.2 + 2.4 * t), r(2.0 + 3.2 * t)],
                  startColor=[r(c + [0.7]), r([c[0] + 0.06, c[1] + 0.06, c[2] + 0.05, 0.6])],
                  sizeOverLifetime=[0.8, 1.25], colorOverLifetime=[[1, 1, 1, 1], [1, 1, 1, 0]],
                  simulationSpace=LOCAL, material=SMOKE)])


def tornado():
    funnel = [funnel_layer(k) for k in range(FUNNEL_LAYERS)]
    # A cone standing on its tip, turning inside the particle rings.
    core = node("funnelCore", position=[0, 0, 0.8 + FUNNEL_HEIGHT / 2], components=[
        {"type": "Rotator", "degreesPerSecond": [0, 0, 300]}], children=[
        mesh("cone", "mesh:cone?radius=%g&height=%g&segments=28" % (5.8, FUNNEL_HEIGHT), FUNNEL, rotation=[-90, 0, 0])])
    dust = node("dustFoot", position=[0, 0, 0.4], components=[particles(
        duration=8, rateOverTime=44, shape=CIRCLE, radius=2.8, startLifetime=[1.0, 1.7], startSpeed=[3.0, 5.5],
        startSize=[2.4, 4.4], startColor=[[0.42, 0.35, 0.26, 0.75], [0.55, 0.47, 0.35, 0.65]],
        sizeOverLifetime=[0.8, 2.0], colorOverLifetime=[[1, 1, 1, 1], [1, 1, 1, 0]], simulationSpace=WORLD,
        material=SMOKE)])
    debris = node("debrisSwirl", position=[0, 0, 7.0], components=[
        {"type": "Rotator", "degreesPerSecond": [0, 0, 540]},
        particles(duration=5, rateOverTime=36, shape=CIRCLE, radius=4.5, startLifetime=[1.2, 2.0], startSpeed=[0.1, 0.4],
                  startSize=[0.35, 0.8], startColor=[[0.2, 0.17, 0.14, 1], [0.36, 0.3, 0.24, 1]],
                  colorOverLifetime=[[1, 1, 1, 1], [1, 1, 1, 0.2]], simulationSpace=LOCAL, material=SMOKE)])
    return {
        "name": "Tornado", "layer": "weapon",
        "components": [
            {"type": "TornadoController", "speed": 5, "timeActive": 12,
             # A slow start, an even glide, a slow stop at each wander point.
             "curveMove": {"keys": [[0, 0, 0, 0], [0.5, 0.5, 1.5, 1.5], [1, 1, 0, 0]]}},
            # The volume that works on what it touches: the lower two thirds of the funnel.
            {"type": "CapsuleCollider", "isTrigger": True, "radius": 3.4, "height": 16, "direction": 2,
             "center": [0, 0, 8]}],
        "children": [dust, debris, core] + funnel,
    }


if __name__ == "__main__":
    materials()
    write("WeaponsUVX/Rhino", rhino())
    write("WeaponsUVX/Tornado", tornado())
