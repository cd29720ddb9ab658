#!/usr/bin/env python3
"""Writes the city's fire dragon: the dragon ("WeaponsUVX/FireDragon"), one puff of its
flame ("EffectsUVX/FlameDragonParticle") and the dragon's materials ("Materials/Dragon/*").
The model is built from the engine's procedural meshes; its animator flaps the wings, sways
the tail and, on layer 1, lowers the neck and opens the jaw for the fire.

    python3 tools/attackers/make_dragon.py [content folder]   # default: the repository's

The output is deterministic; run it after changing a number here and commit the files.
"""
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from templategen import content_folder, mesh, node, r, write_json  # noqa: E402

CONTENT = content_folder()

SCALES = "Materials/Dragon/Scales"
BELLY = "Materials/Dragon/Belly"
WING = "Materials/Dragon/Wing"
HORN = "Materials/Dragon/Horn"
EYE = "Materials/Dragon/Eye"
FIRE = "Effects/Materials/Fire"

MATERIALS = {
    # Deep crimson scales with a warm rim, so the silhouette stands out over grey roofs.
    "Scales": {"shader": "Standard", "properties": {
        "_Color": [1, 1, 1], "_MainTex": "texture:rock?seed=31&size=256&scale=14&color1=#3a0906&color2=#9c1c10",
        "_Glossiness": 0.55, "_RimColor": [0.95, 0.35, 0.1]}},
    "Belly": {"shader": "Standard", "properties": {
        "_Color": [1, 1, 1], "_MainTex": "texture:rock?seed=32&size=128&scale=6&color1=#9a6a1c&color2=#e0b650",
        "_Glossiness": 0.35}},
    # The wing membrane lets a little of the sun's glow through: a faint ember tint.
    "Wing": {"shader": "Standard", "properties": {
        "_Color": [1, 1, 1], "_MainTex": "texture:rock?seed=33&size=128&scale=5&color1=#4a0c0a&color2=#7a2212",
        "_Glossiness": 0.2, "_EmissionColor": [0.12, 0.02, 0.0]}},
    "Horn": {"shader": "Standard", "properties": {"_Color": [0.92, 0.86, 0.72], "_Glossiness": 0.6}},
    "Eye": {"shader": "Standard", "properties": {"_Color": [1, 0.7, 0.1], "_EmissionColor": [3.0, 1.6, 0.2], "_Glossiness": 0.0}},
}

FLY_LENGTH = 0.8          # one wing beat
ATTACK_LENGTH = 4.0       # the head attack
FIRE_ON, FIRE_OFF = 0.6, 3.3
TAIL_BONES = 6
# Big enough to read at a glance over a whole city framed on a phone: about 26 units from
# wing tip to wing tip.
MODEL_SCALE = 2.0


SPHERE = "mesh:sphere?segments=20"
SPHERE_S = "mesh:sphere?segments=12"


def cone(radius, height):
    return "mesh:cone?radius=%g&height=%g&segments=10" % (radius, height)


def box(x, y, z):
    return "mesh:box?x=%g&y=%g&z=%g" % (x, y, z)


# --- the model -------------------------------------------------------------------------------

def body():
    parts = [
        mesh("torso", SPHERE, SCALES, scale=[1.5, 1.25, 3.2]),
        mesh("belly", SPHERE, BELLY, position=[0, -0.28, 0.1], scale=[1.2, 0.95, 2.8]),
        mesh("chest", SPHERE, SCALES, position=[0, 0.15, 1.2], scale=[1.35, 1.25, 1.6]),
    ]
    for i in range(5):
        z = 1.1 - i * 0.55
        parts.append(mesh("spike%d" % i, cone(0.16, 0.55 - 0.05 * i), HORN, position=[0, 0.62, z], rotation=[-35, 0, 0]))
    for side, s in (("L", -1), ("R", 1)):
        parts.append(node("leg" + side, position=[0.45 * s, -0.45, -0.7], rotation=[60, 0, 0], children=[
            mesh("thigh", SPHERE_S, SCALES, position=[0, -0.3, 0], scale=[0.35, 0.7, 0.4]),
            mesh("claw", cone(0.12, 0.35), HORN, position=[0, -0.75, 0.05], rotation=[180, 0, 0])]))
    return node("Body", children=parts)


def head():
    """Nose along +z; the jaw hinges at the back and opens downwards."""
    parts = [
        mesh("skull", SPHERE, SCALES, position=[0, 0.1, 0.2], scale=[0.75, 0.6, 0.95]),
        mesh("snout", box(0.5, 0.32, 0.8), SCALES, position=[0, 0.05, 0.75]),
        mesh("nostrils", box(0.42, 0.12, 0.14), HORN, position=[0, 0.16, 1.12]),
        mesh("brow", box(0.7, 0.12, 0.3), SCALES, position=[0, 0.34, 0.45], rotation=[-15, 0, 0]),
        mesh("eyeL", SPHERE_S, EYE, position=[-0.3, 0.27, 0.5], scale=[0.14, 0.12, 0.14]),
        mesh("eyeR", SPHERE_S, EYE, position=[0.3, 0.27, 0.5], scale=[0.14, 0.12, 0.14]),
        mesh("hornL", cone(0.11, 0.8), HORN, position=[-0.25, 0.38, -0.1], rotation=[-120, 0, 12]),
        mesh("hornR", cone(0.11, 0.8), HORN, position=[0.25, 0.38, -0.1], rotation=[-120, 0, -12]),
        node("Jaw", position=[0, -0.14, 0.05], children=[
            mesh("jawBone", box(0.44, 0.14, 0.95), SCALES, position=[0, -0.06, 0.5]),
            mesh("tongue", box(0.2, 0.05, 0.6), EYE, position=[0, 0.02, 0.45]),
            mesh("fangL", cone(0.04, 0.16), HORN, position=[-0.16, 0.06, 0.9]),
            mesh("fangR", cone(0.04, 0.16), HORN, position=[0.16, 0.06, 0.9])]),
        flame_emitter(),
    ]
    return node("Head", position=[0, 0.15, 2.1], rotation=[10, 0, 0], children=parts)


def flame_emitter():
    # With the neck lowered for the attack (30 degrees) and the head's own 10, the flame
    # leaves the mouth about 72 degrees below the horizon. The mouth is some 11 units ahead
    # of the dragon's centre, which hovers 15 units short of the target at height 25, so the
    # fire lands on and around the target.
    return node("FlameEmitter", position=[0, -0.05, 1.15], rotation=[32, 0, 0], components=[
        {"type": "ParticleSystem", "playOnAwake": False, "loop": False, "rateOverTime": 0, "radius": 0.5,
         "maxParticles": 1},
        {"type": "MySpawnParticle", "particlePrefab": "EffectsUVX/FlameDragonParticle", "minEmision": 40,
         "maxEmision": 50, "isLoop": True}],
        children=[node("spawnPoint")])


def neck():
    parts = []
    for i in range(4):
        t = i / 3.0
        parts.append(mesh("vertebra%d" % i, SPHERE_S, SCALES, position=[0, 0.12 + 0.25 * t, 0.45 * i],
                          scale=[0.7 - 0.12 * t, 0.7 - 0.12 * t, 0.75]))
        parts.append(mesh("ridge%d" % i, cone(0.09, 0.32), HORN, position=[0, 0.42 + 0.22 * t, 0.45 * i],
                          rotation=[-40, 0, 0]))
    parts.append(head())
    return node("Neck", position=[0, 0.35, 2.3], children=parts)


def wing(side):
    """Spread along -x (left) or +x (right); the shoulder turns about z to beat."""
    s = -1 if side == "L" else 1
    outer = node("Forearm", position=[2.9 * s, 0, 0], children=[
        mesh("bone", box(2.8, 0.14, 0.14), SCALES, position=[1.4 * s, 0, 0]),
        mesh("membrane", SPHERE, WING, position=[1.3 * s, -0.02, -0.9], scale=[1.5, 0.05, 1.1]),
        mesh("finger1", box(0.1, 0.08, 2.0), SCALES, position=[0.6 * s, 0, -0.9], rotation=[0, -20 * s, 0]),
        mesh("finger2", box(0.1, 0.08, 2.0), SCALES, position=[1.6 * s, 0, -0.8], rotation=[0, -35 * s, 0]),
        mesh("claw", cone(0.1, 0.5), HORN, position=[2.85 * s, 0, 0], rotation=[0, 0, -90 * s])])
    return node("Wing" + side, position=[0.8 * s, 0.55, 0.9], children=[
        mesh("bone", box(2.9, 0.22, 0.22), SCALES, position=[1.45 * s, 0, 0]),
        mesh("membrane", SPHERE, WING, position=[1.5 * s, -0.02, -1.1], scale=[1.55, 0.06, 1.35]),
        outer])


def tail():
    """A chain of bones, each a child of the one before, ending in a spade."""
    inner = None
    for k in reversed(range(TAIL_BONES)):
        t = k / (TAIL_BONES - 1)
        size = 1.0 - 0.7 * t
        parts = [mesh("segment", SPHERE_S, SCALES, position=[0, 0, -0.45], scale=[0.8 * size, 0.7 * size, 1.1]),
                 mesh("ridge", cone(0.08, 0.3 * size + 0.1), HORN, position=[0, 0.3 * size, -0.4], rotation=[-40, 0, 0])]
        if k == TAIL_BONES - 1:
            parts.append(mesh("spade", cone(0.35, 0.8), SCALES, position=[0, 0, -1.2], rotation=[-90, 0, 0],
                              scale=[1, 1, 0.25]))
        if inner is not None:
            parts.append(inner)
        inner = node("t%d" % k, position=[0, 0.0, 0 if k == 0 else -0.85], children=parts)
    return node("Tails", position=[0, 0.1, -2.9], children=[inner])


def sounds():
    def source(name, clip, volume, loop):
        return node(name, components=[{"type": "AudioSource", "clip": clip, "volume": volume, "loop": loop,
                                        "playOnAwake": False, "mixer": "MainMixed", "outputAudioMixerGroup": "Sound"}])
    return [source("SoundWingFlap", "sound:whoosh?length=0.35&freq=70&seed=41", 0.45, False),
            source("SoundFlameThrower", "sound:rumble?length=2.8&seed=42", 0.8, True)]


# --- the animations ----------------------------------------------------------------------------

def tail_path(k):
    return "Tails/" + "/".join("t%d" % i for i in range(k + 1))


def fly_state():
    """One wing beat: up, a strong downstroke that lifts the body, the forearms lagging; the
    tail sways in a wave running down it."""
    L = FLY_LENGTH
    tracks = []
    for side, s in (("L", -1), ("R", 1)):
        tracks.append({"path": "Wing" + side, "property": "rotation", "keys": [
            {"t": 0, "v": [0, 0, 38 * s], "ease": "InOutSine"}, {"t": 0.4 * L, "v": [0, 0, -32 * s], "ease": "InOutSine"},
            {"t": L, "v": [0, 0, 38 * s]}]})
        tracks.append({"path": "Wing%s/Forearm" % side, "property": "rotation", "keys": [
            {"t": 0, "v": [0, 0, 0], "ease": "InOutSine"}, {"t": 0.2 * L, "v": [0, 0, 22 * s], "ease": "InOutSine"},
            {"t": 0.6 * L, "v": [0, 0, -24 * s], "ease": "InOutSine"}, {"t": L, "v": [0, 0, 0]}]})
    tracks.append({"property": "position", "keys": [
        {"t": 0, "v": [0, -0.15, 0], "ease": "InOutSine"}, {"t": 0.5 * L, "v": [0, 0.2, 0], "ease": "InOutSine"},
        {"t": L, "v": [0, -0.15, 0]}]})
    for k in range(TAIL_BONES):
        keys = []
        for i in range(5):
            t = L * i / 4
            keys.append({"t": r(t), "v": r([4 * math.cos(2 * math.pi * i / 4 - 0.7 * k),
                                            9 * math.sin(2 * math.pi * i / 4 - 0.7 * k), 0]), "ease": "InOutSine"})
        tracks.append({"path": tail_path(k), "property": "rotation", "keys": keys})
    return {"name": "Fly", "loop": True, "length": L, "tracks": tracks,
            "events": [{"time": 0.05, "function": "PlaySoundWingflap"}, {"time": L, "function": "EndFlyAnim"}]}


def head_idle_state():
    return {"name": "Head_Idle", "loop": True, "length": 1.6, "tracks": [
        {"path": "Neck", "property": "rotation", "keys": [
            {"t": 0, "v": [-5, 0, 0], "ease": "InOutSine"}, {"t": 0.8, "v": [2, 0, 0], "ease": "InOutSine"}, {"t": 1.6, "v": [-5, 0, 0]}]},
        {"path": "Neck/Head/Jaw", "property": "rotation", "keys": [
            {"t": 0, "v": [0, 0, 0], "ease": "InOutSine"}, {"t": 0.8, "v": [5, 0, 0], "ease": "InOutSine"}, {"t": 1.6, "v": [0, 0, 0]}]}]}


def head_attack_state():
    """The neck rears back, lunges down and holds while the jaw stays open for the fire."""
    return {"name": "Head_Attack", "loop": False, "length": ATTACK_LENGTH, "tracks": [
        {"path": "Neck", "property": "rotation", "keys": [
            {"t": 0, "v": [-5, 0, 0], "ease": "OutSine"}, {"t": 0.3, "v": [-18, 0, 0], "ease": "OutBack"},
            {"t": FIRE_ON, "v": [30, 0, 0]}, {"t": FIRE_OFF, "v": [30, 0, 0], "ease": "InOutSine"},
            {"t": ATTACK_LENGTH, "v": [-5, 0, 0]}]},
        {"path": "Neck/Head/Jaw", "property": "rotation", "keys": [
            {"t": 0, "v": [0, 0, 0], "ease": "OutBack"}, {"t": FIRE_ON, "v": [36, 0, 0]},
            {"t": FIRE_OFF, "v": [36, 0, 0], "ease": "InSine"}, {"t": FIRE_OFF + 0.4, "v": [0, 0, 0]}]}],
        "events": [{"time": FIRE_ON, "function": "PlaySoundFlameThrower"}, {"time": FIRE_ON, "function": "PlayParticleEvent"},
                   {"time": FIRE_OFF, "function": "StopParticleEvent"}, {"time": FIRE_OFF, "function": "StopSoundFlameThrower"}]}


def dragon():
    contain = node("Contain", scale=[MODEL_SCALE] * 3, components=[
        {"type": "Animator", "layers": [
            {"name": "Base Layer", "default": "Fly", "states": [fly_state()]},
            {"name": "Head", "default": "Head_Idle", "states": [head_idle_state(), head_attack_state()]}]},
        {"type": "FireDragonAnimEvent", "soundWingFlap": "SoundWingFlap", "soundFlameThrower": "SoundFlameThrower"}],
        children=[body(), neck(), wing("L"), wing("R"), tail()] + sounds())
    return {
        "name": "FireDragon", "layer": "weapon",
        "components": [{"type": "FireDragonController", "speed": 14, "maxMoveRandom": 2,
                        # Glides in, slowing to the hover.
                        "cuverMove": {"keys": [[0, 0, 1.2, 1.2], [0.7, 0.8, 0.8, 0.8], [1, 1, 0.3, 0.3]]},
                        "flameParticle": "Contain/Neck/Head/FlameEmitter", "trContainTails": "Contain/Tails"}],
        "children": [contain],
    }


def flame_particle():
    """A puff that flies straight on and swells from yellow-white to a fading red."""
    return {
        "name": "FlameDragonParticle", "layer": "weapon",
        "components": [
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "SphereCollider", "radius": 0.6, "isTrigger": True},
            {"type": "FlameDragonParticleController", "minSpeed": 24, "maxSpeed": 30, "damage": 14},
            {"type": "ParticleSystem", "loop": False, "duration": 1.5, "rateOverTime": 0, "bursts": [[0, 2]],
             "shape": 0, "radius": 0.3, "startLifetime": 1.5, "startSpeed": [0.2, 0.8], "startSize": [1.8, 2.6],
             "sizeOverLifetime": [1.0, 3.0], "startColor": [[0.85, 0.36, 0.06], [0.7, 0.22, 0.03]],
             "colorOverLifetime": [[1, 1, 1, 1], [0.75, 0.12, 0.02, 0]], "simulationSpace": 0, "maxParticles": 2,
             "material": FIRE, "sortingOrder": 3}],
    }


def write(rel, tree):
    write_json(os.path.join(CONTENT, rel + ".json"), tree)


if __name__ == "__main__":
    for name, material in MATERIALS.items():
        write("Materials/Dragon/" + name, material)
    write("WeaponsUVX/FireDragon", dragon())
    write("EffectsUVX/FlameDragonParticle", flame_particle())
