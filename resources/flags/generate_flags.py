#!/usr/bin/env python3
"""Writes the simplified flag drawings of every region the node catalogue uses (flag_<code>.svg).

The drawings are our own geometric simplifications, made to be read at 22 points inside a circle;
run this script again after changing a design and commit the SVG files it writes next to itself.
"""
import math
import pathlib

W, H = 96, 64
OUT = pathlib.Path(__file__).resolve().parent


def star(cx, cy, r, fill, points=5, inner=0.382, rotation=-90):
    coords = []
    for i in range(points * 2):
        radius = r if i % 2 == 0 else r * inner
        angle = math.radians(rotation + i * 180 / points)
        coords.append(f"{cx + radius * math.cos(angle):.2f},{cy + radius * math.sin(angle):.2f}")
    return f'<polygon fill="{fill}" points="{" ".join(coords)}"/>'


def rect(x, y, w, h, fill):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{fill}"/>'


def hstripes(colours, weights=None):
    weights = weights or [1] * len(colours)
    total, y, parts = sum(weights), 0.0, []
    for colour, weight in zip(colours, weights):
        h = H * weight / total
        parts.append(rect(0, f"{y:.2f}", W, f"{h + 0.01:.2f}", colour))
        y += h
    return "".join(parts)


def vstripes(colours, weights=None):
    weights = weights or [1] * len(colours)
    total, x, parts = sum(weights), 0.0, []
    for colour, weight in zip(colours, weights):
        w = W * weight / total
        parts.append(rect(f"{x:.2f}", 0, f"{w + 0.01:.2f}", H, colour))
        x += w
    return "".join(parts)


def crescent(cx, cy, r, colour, background, shift):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{colour}"/>'
            f'<circle cx="{cx + shift}" cy="{cy}" r="{r * 0.82:.2f}" fill="{background}"/>')


def union_jack(w, h):
    """A simplified Union Flag filling the box (0,0)-(w,h)."""
    return (rect(0, 0, w, h, "#012169")
            + f'<path d="M0,0 L{w},{h} M{w},0 L0,{h}" stroke="#FFFFFF" stroke-width="{h * 0.2:.2f}"/>'
            + f'<path d="M0,0 L{w},{h} M{w},0 L0,{h}" stroke="#C8102E" stroke-width="{h * 0.07:.2f}"/>'
            + rect(f"{w / 2 - h / 6:.2f}", 0, f"{h / 3:.2f}", h, "#FFFFFF")
            + rect(0, f"{h / 3:.2f}", w, f"{h / 3:.2f}", "#FFFFFF")
            + rect(f"{w / 2 - h / 10:.2f}", 0, f"{h / 5:.2f}", h, "#C8102E")
            + rect(0, f"{h * 0.4:.2f}", w, f"{h / 5:.2f}", "#C8102E"))


def us():
    stripes = hstripes(["#B22234", "#FFFFFF"] * 6 + ["#B22234"])
    dots = "".join(f'<circle cx="{5 + col * 7.2:.1f}" cy="{4 + row * 5.9:.1f}" r="1.3" fill="#FFFFFF"/>'
                   for row in range(6) for col in range(6))
    return stripes + rect(0, 0, 42, 34.5, "#3C3B6E") + dots


def kr():
    bars = []
    for angle, count in ((-56, 3), (56, 2), (124, 3), (-124, 2)):
        a = math.radians(angle)
        cx, cy = W / 2 + 27 * math.cos(a), H / 2 + 21 * math.sin(a)
        for i in range(count):
            offset = (i - (count - 1) / 2) * 4
            ox, oy = offset * math.cos(a), offset * math.sin(a)
            bars.append(f'<rect x="-7" y="-1.3" width="14" height="2.6" fill="#000000" '
                        f'transform="translate({cx + ox:.2f},{cy + oy:.2f}) rotate({angle + 90})"/>')
    taegeuk = ('<g transform="translate(48,32) rotate(34)">'
               '<circle r="14" fill="#0047A0"/>'
               '<path d="M-14,0 A14,14 0 0 1 14,0 A7,7 0 0 1 0,0 A7,7 0 0 0 -14,0 Z" fill="#CD2E3A"/></g>')
    return rect(0, 0, W, H, "#FFFFFF") + taegeuk + "".join(bars)


def hk():
    petals = "".join(f'<ellipse cx="48" cy="22" rx="5.5" ry="10" fill="#FFFFFF" transform="rotate({i * 72} 48 32)"/>'
                     for i in range(5))
    return rect(0, 0, W, H, "#DE2910") + petals + '<circle cx="48" cy="32" r="2.5" fill="#DE2910"/>'


def mo():
    stars = "".join(star(48 + 15 * math.cos(math.radians(a)), 30 + 15 * math.sin(math.radians(a)),
                         3.5 if a == -90 else 2.5, "#FBD116") for a in (-150, -120, -90, -60, -30))
    lotus = '<path d="M34,38 Q48,22 62,38 Q48,34 34,38 Z" fill="#FFFFFF"/>'
    bridge = rect(34, 42, 28, 2.5, "#FFFFFF") + rect(38, 46, 20, 2, "#FFFFFF")
    return rect(0, 0, W, H, "#00785E") + stars + lotus + bridge


def tw():
    return (rect(0, 0, W, H, "#FE0000") + rect(0, 0, 48, 32, "#000095")
            + star(24, 16, 11, "#FFFFFF", points=12, inner=0.62)
            + '<circle cx="24" cy="16" r="5.5" fill="#000095"/><circle cx="24" cy="16" r="4.6" fill="#FFFFFF"/>')


def sg():
    stars = "".join(star(26 + 7 * math.cos(math.radians(-90 + i * 72)), 17 + 7 * math.sin(math.radians(-90 + i * 72)),
                         2.4, "#FFFFFF") for i in range(5))
    return hstripes(["#EF3340", "#FFFFFF"]) + crescent(17, 16, 10, "#FFFFFF", "#EF3340", 4) + stars


def my():
    return (hstripes(["#CC0001", "#FFFFFF"] * 7) + rect(0, 0, 48, 36.6, "#010066")
            + crescent(18, 18.3, 12, "#FFCC00", "#010066", 4) + star(34, 18.3, 8, "#FFCC00", points=14, inner=0.45))


def ph():
    return (hstripes(["#0038A8", "#CE1126"]) + f'<polygon points="0,0 55,32 0,64" fill="#FFFFFF"/>'
            + star(17, 32, 9, "#FCD116", points=8, inner=0.5) + '<circle cx="17" cy="32" r="5" fill="#FCD116"/>'
            + star(6, 8, 3, "#FCD116") + star(6, 56, 3, "#FCD116") + star(44, 32, 3, "#FCD116"))


def india():
    spokes = "".join(f'<line x1="48" y1="32" x2="{48 + 7 * math.cos(math.radians(a * 15)):.2f}" '
                     f'y2="{32 + 7 * math.sin(math.radians(a * 15)):.2f}" stroke="#06038D" stroke-width="0.6"/>'
                     for a in range(24))
    return (hstripes(["#FF9933", "#FFFFFF", "#138808"])
            + '<circle cx="48" cy="32" r="7.5" fill="none" stroke="#06038D" stroke-width="1.4"/>' + spokes)


def ca():
    leaf = ("M48,12 L51,20 L55,18 L53,29 L60,22 L62,26 L67,25 L65,31 L69,33 L60,40 L62,44 L50,42 "
            "L50,52 L46,52 L46,42 L34,44 L36,40 L27,33 L31,31 L29,25 L34,26 L36,22 L43,29 L41,18 L45,20 Z")
    return vstripes(["#D80621", "#FFFFFF", "#D80621"], [1, 2, 1]) + f'<path d="{leaf}" fill="#D80621"/>'


def nordic(background, cross, inner=None):
    parts = rect(0, 0, W, H, background) + rect(26, 0, 12, H, cross) + rect(0, 26, W, 12, cross)
    if inner:
        parts += rect(29, 0, 6, H, inner) + rect(0, 29, W, 6, inner)
    return parts


def au():
    return (rect(0, 0, W, H, "#012169") + union_jack(48, 32) + star(24, 48, 7, "#FFFFFF", points=7, inner=0.45)
            + star(72, 54, 3.5, "#FFFFFF", points=7, inner=0.45) + star(62, 30, 3.5, "#FFFFFF", points=7, inner=0.45)
            + star(72, 14, 3.5, "#FFFFFF", points=7, inner=0.45) + star(82, 27, 3.5, "#FFFFFF", points=7, inner=0.45))


def nz():
    def bordered(cx, cy, r):
        return star(cx, cy, r + 1.2, "#FFFFFF", inner=0.42) + star(cx, cy, r, "#C8102E", inner=0.42)
    return (rect(0, 0, W, H, "#012169") + union_jack(48, 32)
            + bordered(72, 52, 4.5) + bordered(62, 28, 4) + bordered(72, 12, 4) + bordered(82, 26, 3.5))


def tr():
    return rect(0, 0, W, H, "#E30A17") + crescent(38, 32, 16, "#FFFFFF", "#E30A17", 4.5) + star(57, 32, 7.5, "#FFFFFF", rotation=180)


def ae():
    return hstripes(["#00732F", "#FFFFFF", "#000000"]) + rect(0, 0, 26, H, "#FF0000")


def br():
    return (rect(0, 0, W, H, "#009C3B") + '<polygon points="48,6 90,32 48,58 6,32" fill="#FFDF00"/>'
            + '<circle cx="48" cy="32" r="14" fill="#002776"/>'
            + '<path d="M34.5,29 Q48,25 61.5,35" stroke="#FFFFFF" stroke-width="2.4" fill="none"/>')


def vn():
    return rect(0, 0, W, H, "#DA251D") + star(48, 32, 16, "#FFFF00")


def jp():
    return rect(0, 0, W, H, "#FFFFFF") + '<circle cx="48" cy="32" r="19.2" fill="#BC002D"/>'


def ch():
    return rect(0, 0, W, H, "#DA291C") + rect(42, 14, 12, 36, "#FFFFFF") + rect(30, 26, 36, 12, "#FFFFFF")


def gb():
    return union_jack(W, H)


def th():
    return hstripes(["#A51931", "#F4F5F8", "#2D2A4A", "#F4F5F8", "#A51931"], [1, 1, 2, 1, 1])


FLAGS = {
    "ae": ae, "au": au, "br": br, "ca": ca, "ch": ch, "gb": gb, "hk": hk, "in": india, "jp": jp, "kr": kr,
    "mo": mo, "my": my, "nz": nz, "ph": ph, "sg": sg, "th": th, "tr": tr, "tw": tw, "us": us, "vn": vn,
    "de": lambda: hstripes(["#000000", "#DD0000", "#FFCE00"]),
    "es": lambda: hstripes(["#AA151B", "#F1BF00", "#AA151B"], [1, 2, 1]),
    "fr": lambda: vstripes(["#002654", "#FFFFFF", "#CE1126"]),
    "id": lambda: hstripes(["#FF0000", "#FFFFFF"]),
    "ie": lambda: vstripes(["#169B62", "#FFFFFF", "#FF883E"]),
    "it": lambda: vstripes(["#009246", "#FFFFFF", "#CE2B37"]),
    "nl": lambda: hstripes(["#AE1C28", "#FFFFFF", "#21468B"]),
    "ru": lambda: hstripes(["#FFFFFF", "#0039A6", "#D52B1E"]),
    "se": lambda: nordic("#006AA7", "#FECC02"),
}


def main():
    for code, draw in sorted(FLAGS.items()):
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {W} {H}" width="{W}" height="{H}">'
               f'{draw()}</svg>\n')
        (OUT / f"flag_{code}.svg").write_text(svg)
    print(f"wrote {len(FLAGS)} flags to {OUT}")


if __name__ == "__main__":
    main()
