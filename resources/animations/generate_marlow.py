#!/usr/bin/env python3
"""Writes the mascot animations (marlow_idle.json, marlow_connected.json, marlow_cold_start.json).

Marlow is our own simple vector drawing: an amber round body with ears, a cream belly, dark eyes
and a small smile. The files are Lottie JSON, drawn on a 200 x 200 canvas at 30 frames a second.
Run this script again after changing a design and commit the JSON files it writes next to itself.
"""
import json
import pathlib

OUT = pathlib.Path(__file__).resolve().parent
SIZE = 200
FPS = 30

AMBER = [1.0, 0.545, 0.118, 1]
AMBER_DARK = [0.886, 0.408, 0.051, 1]
CREAM = [1.0, 0.918, 0.780, 1]
INK = [0.137, 0.075, 0.024, 1]
CHEEK = [1.0, 0.478, 0.420, 1]
GLOW = [1.0, 0.600, 0.160, 1]
WHITE = [1.0, 1.0, 1.0, 1]


def static(value):
    return {"a": 0, "k": value}


def animated(frames):
    """frames: list of (time, value); eases in and out between neighbours."""
    keys = []
    for (t, v), (_, nxt) in zip(frames, frames[1:]):
        v = v if isinstance(v, list) else [v]
        nxt = nxt if isinstance(nxt, list) else [nxt]
        n = len(v)
        keys.append({"t": t, "s": v, "e": nxt,
                     "i": {"x": [0.42] * n, "y": [1] * n}, "o": {"x": [0.58] * n, "y": [0] * n}})
    keys.append({"t": frames[-1][0]})
    return {"a": 1, "k": keys}


def transform(p=(0, 0), s=(100, 100), r=0, o=100, a=(0, 0)):
    return {"o": o if isinstance(o, dict) else static(o),
            "r": r if isinstance(r, dict) else static(r),
            "p": p if isinstance(p, dict) else static(list(p) + [0]),
            "a": static(list(a) + [0]),
            "s": s if isinstance(s, dict) else static(list(s) + [100])}


def group_transform():
    return {"ty": "tr", "p": static([0, 0]), "a": static([0, 0]), "s": static([100, 100]),
            "r": static(0), "o": static(100), "sk": static(0), "sa": static(0)}


def ellipse(w, h, colour, x=0, y=0, opacity=100):
    return {"ty": "gr", "it": [
        {"ty": "el", "d": 1, "p": static([x, y]), "s": static([w, h])},
        {"ty": "fl", "c": static(colour), "o": static(opacity), "r": 1},
        group_transform()]}


def stroke_path(points, tangents_out, tangents_in, colour, width, closed=False):
    return {"ty": "gr", "it": [
        {"ty": "sh", "d": 1, "ks": static({"c": closed, "v": points, "o": tangents_out, "i": tangents_in})},
        {"ty": "st", "c": static(colour), "o": static(100), "w": static(width), "lc": 2, "lj": 2},
        group_transform()]}


def layer(index, name, shapes, ks, frames, parent=None):
    out = {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ks": ks, "ao": 0,
           "shapes": shapes, "ip": 0, "op": frames, "st": 0, "bm": 0}
    if parent is not None:
        out["parent"] = parent
    return out


def rig(index, ks, frames):
    """An invisible layer that moves the whole mascot; the parts hang from it."""
    return {"ddd": 0, "ind": index, "ty": 3, "nm": "rig", "sr": 1, "ks": ks, "ao": 0,
            "ip": 0, "op": frames, "st": 0, "bm": 0}


def smile():
    return stroke_path([[-8, 0], [8, 0]], [[3, 6], [0, 0]], [[0, 0], [-3, 6]], INK, 3.5)


def happy_eye():
    return stroke_path([[-7, 3], [7, 3]], [[2, -9], [0, 0]], [[0, 0], [-2, -9]], INK, 4)


def open_eye(blink_frames):
    scale = animated(blink_frames) if blink_frames else static([100, 100, 100])
    return scale


def mascot(frames, rig_ks, eye_scale, happy=False, wave=None, extra_back=()):
    """Layers front to back; index 1 is the rig."""
    layers = []
    index = 2
    for x in (-20, 20):
        if happy:
            layers.append(layer(index, "eye", [happy_eye()], transform(p=(x, -6)), frames, parent=1))
        else:
            layers.append(layer(index, "eye", [ellipse(11, 15, INK), ellipse(4, 4, WHITE, x=2, y=-3)],
                                transform(p=(x, -6), s=eye_scale), frames, parent=1))
        index += 1
    layers.append(layer(index, "smile", [smile()], transform(p=(0, 9)), frames, parent=1))
    index += 1
    layers.append(layer(index, "cheeks", [ellipse(12, 7, CHEEK, x=-33, y=6, opacity=60),
                                          ellipse(12, 7, CHEEK, x=33, y=6, opacity=60)],
                        transform(), frames, parent=1))
    index += 1
    if wave is not None:
        layers.append(layer(index, "paw", [ellipse(18, 30, AMBER_DARK, y=-14)],
                            transform(p=(50, 14), r=wave), frames, parent=1))
        index += 1
    layers.append(layer(index, "belly", [ellipse(62, 46, CREAM, y=28)], transform(), frames, parent=1))
    index += 1
    layers.append(layer(index, "body", [ellipse(118, 104, AMBER)], transform(), frames, parent=1))
    index += 1
    layers.append(layer(index, "ears", [ellipse(30, 30, AMBER_DARK, x=-40, y=-44),
                                        ellipse(30, 30, AMBER_DARK, x=40, y=-44),
                                        ellipse(14, 14, CHEEK, x=-40, y=-44, opacity=70),
                                        ellipse(14, 14, CHEEK, x=40, y=-44, opacity=70)],
                        transform(), frames, parent=1))
    index += 1
    for back in extra_back:
        back["ind"] = index
        layers.append(back)
        index += 1
    return [rig(1, rig_ks, frames)] + layers


def shadow(frames, scale):
    return layer(0, "shadow", [ellipse(96, 14, [0, 0, 0, 1], opacity=35)],
                 transform(p=(100, 172), s=scale), frames)


def composition(name, frames, layers):
    return {"v": "5.7.0", "fr": FPS, "ip": 0, "op": frames, "w": SIZE, "h": SIZE, "nm": name,
            "ddd": 0, "assets": [], "layers": layers}


def idle():
    frames = 90
    bob = animated([(0, [100, 108, 0]), (45, [100, 100, 0]), (90, [100, 108, 0])])
    blink = [(0, [100, 100, 100]), (60, [100, 100, 100]), (64, [100, 10, 100]), (68, [100, 100, 100]),
             (90, [100, 100, 100])]
    shade = animated([(0, [100, 100, 100]), (45, [86, 86, 100]), (90, [100, 100, 100])])
    return composition("marlow_idle", frames,
                       mascot(frames, transform(p=bob), open_eye(blink), extra_back=[shadow(frames, shade)]))


def connected():
    frames = 60
    bob = animated([(0, [100, 106, 0]), (15, [100, 94, 0]), (30, [100, 106, 0]), (45, [100, 94, 0]),
                    (60, [100, 106, 0])])
    tilt = animated([(0, 0), (30, 5), (60, 0)])
    ring_scale = animated([(0, [70, 70, 100]), (60, [150, 150, 100])])
    ring_fade = animated([(0, 70), (60, 0)])
    ring = layer(0, "glow", [{"ty": "gr", "it": [
        {"ty": "el", "d": 1, "p": static([0, 0]), "s": static([130, 130])},
        {"ty": "st", "c": static(GLOW), "o": static(100), "w": static(6), "lc": 2, "lj": 2},
        group_transform()]}], transform(p=(100, 100), s=ring_scale, o=ring_fade), frames)
    shade = animated([(0, [100, 100, 100]), (15, [84, 84, 100]), (30, [100, 100, 100]), (45, [84, 84, 100]),
                      (60, [100, 100, 100])])
    return composition("marlow_connected", frames,
                       mascot(frames, transform(p=bob, r=tilt), None, happy=True,
                              extra_back=[shadow(frames, shade), ring]))


def cold_start():
    frames = 60
    grow = animated([(0, [0, 0, 100]), (14, [114, 114, 100]), (22, [96, 96, 100]), (28, [100, 100, 100]),
                     (60, [100, 100, 100])])
    wave = animated([(0, 0), (28, 0), (36, -35), (44, 10), (52, -35), (60, 0)])
    blink = [(0, [100, 100, 100]), (44, [100, 100, 100]), (48, [100, 10, 100]), (52, [100, 100, 100]),
             (60, [100, 100, 100])]
    shade = animated([(0, [0, 0, 100]), (14, [110, 110, 100]), (28, [100, 100, 100]), (60, [100, 100, 100])])
    return composition("marlow_cold_start", frames,
                       mascot(frames, transform(p=(100, 104), s=grow), open_eye(blink), wave=wave,
                              extra_back=[shadow(frames, shade)]))


def main():
    for build in (idle, connected, cold_start):
        data = build()
        (OUT / f"{data['nm']}.json").write_text(json.dumps(data, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
