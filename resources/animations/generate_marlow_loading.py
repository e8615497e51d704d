#!/usr/bin/env python3
"""Writes marlow_loading.json, the loading overlay's animation: the mascot hops on the spot while an
amber arc runs round it. Built from the mascot parts of generate_marlow.py; 60 frames, looped by
the player. Run again after changing the design and commit the JSON next to this script."""
import json

from generate_marlow import (GLOW, OUT, animated, composition, group_transform, mascot, open_eye, shadow,
                             static, transform, layer)


def arc(frames):
    spin = animated([(0, 0), (frames, 360)])
    trim_end = animated([(0, 20), (frames / 2, 70), (frames, 20)])
    return layer(0, "arc", [{"ty": "gr", "it": [
        {"ty": "el", "d": 1, "p": static([0, 0]), "s": static([176, 176])},
        {"ty": "st", "c": static(GLOW), "o": static(100), "w": static(10), "lc": 2, "lj": 2},
        {"ty": "tm", "s": static(0), "e": trim_end, "o": static(0), "m": 1},
        group_transform()]}], transform(p=(100, 100), r=spin), frames)


def loading():
    frames = 60
    hop = animated([(0, [100, 112, 0]), (15, [100, 92, 0]), (30, [100, 112, 0]), (45, [100, 92, 0]),
                    (60, [100, 112, 0])])
    squash = animated([(0, [84, 84, 100]), (15, [84, 84, 100]), (30, [84, 84, 100]), (45, [84, 84, 100]),
                       (60, [84, 84, 100])])
    blink = [(0, [100, 100, 100]), (36, [100, 100, 100]), (40, [100, 10, 100]), (44, [100, 100, 100]),
             (60, [100, 100, 100])]
    shade = animated([(0, [80, 80, 100]), (15, [64, 64, 100]), (30, [80, 80, 100]), (45, [64, 64, 100]),
                      (60, [80, 80, 100])])
    return composition("marlow_loading", frames,
                       mascot(frames, transform(p=hop, s=squash), open_eye(blink),
                              extra_back=[shadow(frames, shade), arc(frames)]))


if __name__ == "__main__":
    data = loading()
    (OUT / "marlow_loading.json").write_text(json.dumps(data, separators=(",", ":")) + "\n")
