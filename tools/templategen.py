"""Shared pieces of the template generators in tools/: the content folder to write into,
rounded numbers, object nodes, mesh nodes and the JSON writer, so every generator writes its
trees the same way.

    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    from templategen import content_folder, node, mesh, r, write_json
"""
import json
import os
import sys


def content_folder():
    """The folder named on the command line, else the repository's content folder."""
    if len(sys.argv) > 1:
        return sys.argv[1]
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def r(v, nd=4):
    """Rounded numbers keep the files short and stable."""
    if isinstance(v, (list, tuple)):
        return [r(x, nd) for x in v]
    x = round(float(v), nd)
    return 0.0 if x == 0 else x


def node(name, children=None, position=None, rotation=None, scale=None, components=None, active=None):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = r(position)
    if rotation is not None:
        o["rotation"] = r(rotation)
    if scale is not None:
        o["scale"] = r(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(name, recipe, material, position=None, rotation=None, scale=None):
    return node(name, position=position, rotation=rotation, scale=scale,
                components=[{"type": "MeshRenderer", "mesh": recipe, "material": material}])


def write_json(full_path, data, indent=1):
    """Writes one content file, making its folder; always the same bytes for the same data."""
    os.makedirs(os.path.dirname(full_path), exist_ok=True)
    with open(full_path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=indent)
        f.write("\n")
