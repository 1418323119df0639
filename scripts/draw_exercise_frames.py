#!/usr/bin/env python3
"""Draws the built-in exercise pictures: a start and an end frame per catalogue asset.

Each picture is a stick figure in a 100 x 100 box, posed from a few joint angles per movement
family, written as SVG to assets/exercises/<asset>_<0|1>.svg, with assets/exercises.qrc listing
them. The drawings are this project's own and are dedicated to the public domain (CC0 1.0), see
assets/exercises/LICENSE.

    python3 scripts/draw_exercise_frames.py      # from the repository root
"""
import math
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "exercises")

# Angles in degrees: 0 points down, 90 forward (right), 180 up, 270 back (left).
STAND = dict(torso=180, uarm=0, farm=0, thigh=0, shin=0)

# family: (frame 0, frame 1, extras)
FAMILIES = {
    "squat": (dict(STAND, uarm=120, farm=215), dict(STAND, torso=150, thigh=95, shin=335, uarm=110, farm=215), "bar_back"),
    "lunge": (dict(STAND, uarm=0, farm=0), dict(STAND, thigh=80, shin=0, thigh2=330, shin2=270), "db"),
    "hinge": (dict(STAND, torso=105, thigh=20, shin=350), dict(STAND), "bar"),
    "swing": (dict(STAND, torso=120, thigh=25, shin=345, uarm=350, farm=350), dict(STAND, uarm=95, farm=95), "kb"),
    "bench": (dict(torso=90, uarm=10, farm=175, thigh=300, shin=0, bench=True),
              dict(torso=90, uarm=178, farm=178, thigh=300, shin=0, bench=True), "bar"),
    "fly": (dict(torso=90, uarm=100, farm=95, thigh=300, shin=0, bench=True),
            dict(torso=90, uarm=175, farm=180, thigh=300, shin=0, bench=True), "db"),
    "press": (dict(STAND, uarm=100, farm=180), dict(STAND, uarm=172, farm=176), "bar"),
    "curl": (dict(STAND), dict(STAND, uarm=8, farm=160), "db"),
    "pushdown": (dict(STAND, torso=170, uarm=5, farm=150), dict(STAND, torso=170, uarm=5, farm=5), "cable"),
    "overhead": (dict(STAND, uarm=170, farm=20), dict(STAND, uarm=172, farm=176), "db"),
    "skull": (dict(torso=90, uarm=160, farm=260, thigh=300, shin=0, bench=True),
              dict(torso=90, uarm=165, farm=170, thigh=300, shin=0, bench=True), "bar"),
    "raise": (dict(STAND, uarm=5, farm=5), dict(STAND, uarm=88, farm=90), "db"),
    "shrug": (dict(STAND), dict(STAND, lift_shoulders=4), "db"),
    "pullup": (dict(STAND, uarm=178, farm=180, thigh=10, shin=340, anchor="hands"),
               dict(STAND, uarm=150, farm=205, thigh=10, shin=340, anchor="hands"), "pullbar"),
    "pulldown": (dict(STAND, uarm=170, farm=180, thigh=90, shin=0, seat=True),
                 dict(STAND, uarm=120, farm=200, thigh=90, shin=0, seat=True), "cable"),
    "row": (dict(STAND, torso=125, thigh=20, shin=345), dict(STAND, torso=125, thigh=20, shin=345, uarm=300, farm=20), "bar"),
    "seatedrow": (dict(STAND, torso=170, thigh=90, shin=60, uarm=80, farm=90, seat=True),
                  dict(STAND, torso=185, thigh=90, shin=60, uarm=330, farm=90, seat=True), "cable"),
    "pushup": (dict(torso=78, uarm=0, farm=0, thigh=258, shin=258), dict(torso=84, uarm=300, farm=20, thigh=262, shin=262), None),
    "plank": (dict(torso=84, uarm=0, farm=90, thigh=264, shin=264), dict(torso=80, uarm=0, farm=90, thigh=262, shin=262), None),
    "climber": (dict(torso=75, uarm=0, farm=0, thigh=255, shin=255),
                dict(torso=75, uarm=0, farm=0, thigh=255, shin=255, thigh2=40, shin2=300), None),
    "crunch": (dict(torso=270, uarm=300, farm=200, thigh=130, shin=20), dict(torso=220, uarm=250, farm=160, thigh=130, shin=20), None),
    "situp": (dict(torso=270, uarm=180, farm=180, thigh=130, shin=20), dict(torso=170, uarm=100, farm=90, thigh=130, shin=20), None),
    "legraise": (dict(torso=270, uarm=270, farm=270, thigh=92, shin=92), dict(torso=270, uarm=270, farm=270, thigh=170, shin=170), None),
    "twist": (dict(torso=220, uarm=110, farm=60, thigh=120, shin=30), dict(torso=220, uarm=60, farm=150, thigh=120, shin=30), "db"),
    "bridge": (dict(torso=270, uarm=270, farm=270, thigh=130, shin=20), dict(torso=250, uarm=270, farm=270, thigh=105, shin=5), None),
    "kickback": (dict(torso=95, uarm=0, farm=0, thigh=0, shin=300), dict(torso=95, uarm=0, farm=0, thigh=0, shin=0, thigh2=250, shin2=260), None),
    "superman": (dict(torso=92, uarm=92, farm=92, thigh=268, shin=268), dict(torso=100, uarm=110, farm=110, thigh=258, shin=258), None),
    "dip": (dict(STAND, uarm=0, farm=0, thigh=40, shin=330, anchor="hands"),
            dict(STAND, uarm=300, farm=10, thigh=40, shin=330, anchor="hands", sink=12), "bars"),
    "legext": (dict(STAND, thigh=90, shin=0, seat=True, uarm=10, farm=60), dict(STAND, thigh=90, shin=90, seat=True, uarm=10, farm=60), None),
    "legcurl": (dict(torso=90, uarm=170, farm=90, thigh=270, shin=270, bench=True),
                dict(torso=90, uarm=170, farm=90, thigh=270, shin=180, bench=True), None),
    "legpress": (dict(torso=135, thigh=110, shin=20, seat=True), dict(torso=135, thigh=70, shin=80, seat=True), None),
    "calf": (dict(STAND), dict(STAND, lift=5), "db"),
    "jump": (dict(STAND, torso=155, thigh=80, shin=340, uarm=300, farm=300), dict(STAND, uarm=160, farm=165, lift=10), "box"),
    "walk": (dict(STAND, thigh=20, shin=0, thigh2=345, shin2=330), dict(STAND, thigh=345, shin=330, thigh2=20, shin2=0), "db"),
    "wrist": (dict(torso=170, thigh=90, shin=0, seat=True, uarm=30, farm=90), dict(torso=170, thigh=90, shin=0, seat=True, uarm=30, farm=110), "bar"),
    "rollout": (dict(torso=125, uarm=10, farm=10, thigh=180, shin=270, kneel=True),
                dict(torso=92, uarm=100, farm=100, thigh=265, shin=270, kneel=True), "wheel"),
    "chop": (dict(STAND, uarm=140, farm=140), dict(STAND, torso=170, uarm=30, farm=30), "cable"),
    "clean": (dict(STAND, torso=120, thigh=40, shin=330), dict(STAND, uarm=80, farm=200), "bar"),
}

# First matching pattern wins.
RULES = [
    (r"ab_rollout", "rollout"), (r"wrist", "wrist"), (r"woodchopper", "chop"), (r"power_clean", "clean"),
    (r"box_jump", "jump"), (r"farmers", "walk"), (r"leg_press|hack_squat", "legpress"),
    (r"leg_extension", "legext"), (r"leg_curl", "legcurl"), (r"calf", "calf"),
    (r"lunge|step_up", "lunge"), (r"squat", "squat"), (r"kettlebell|pull_through", "swing"),
    (r"deadlift|good_morning", "hinge"), (r"hyperextension|superman", "superman"),
    (r"fly|flye|crossover|pec_deck", "fly"), (r"skullcrusher", "skull"),
    (r"bench_press|chest_press", "bench"), (r"dips", "dip"),
    (r"overhead_triceps", "overhead"), (r"pushdown|kickback$|tricep_kickback", "pushdown"),
    (r"glute_kickback|cable_kickback|hip_adduction", "kickback"),
    (r"press", "press"), (r"curl", "curl"),
    (r"lat_pulldown|straight_arm", "pulldown"), (r"pull_ups|chin_ups", "pullup"),
    (r"seated_cable_row|face_pull", "seatedrow"), (r"row", "row"),
    (r"shrug", "shrug"), (r"raise|reverse_fl|rear_delt|upright", "raise"),
    (r"push_ups", "pushup"), (r"side_plank|plank", "plank"), (r"mountain", "climber"),
    (r"leg_raises", "legraise"), (r"russian|oblique|bicycle", "twist"), (r"sit_ups", "situp"),
    (r"crunch", "crunch"), (r"bridge|hip_thrust", "bridge"),
]

L = dict(torso=30, neck=4, head=6.5, uarm=15, farm=14, thigh=18, shin=18)
INK, FAR, ACCENT, BG, LINE = "#3b1d6e", "#9a86c4", "#c77dff", "#f1ebfb", "#d6cbee"


def vec(a, n):
    r = math.radians(a)
    return (math.sin(r) * n, math.cos(r) * n)


def add(p, v):
    return (p[0] + v[0], p[1] + v[1])


def pose_points(p):
    p = dict(STAND, **p)
    hip = (50.0, 50.0)
    sh = add(hip, vec(p["torso"], L["torso"]))
    sh = (sh[0], sh[1] - p.get("lift_shoulders", 0))
    head = add(sh, vec(p["torso"], L["neck"] + L["head"]))
    arms, legs = [], []
    for suffix in ("", "2"):
        ua = p.get("uarm" + suffix, p["uarm"])
        fa = p.get("farm" + suffix, p["farm"])
        el = add(sh, vec(ua, L["uarm"]))
        arms.append((sh, el, add(el, vec(fa, L["farm"]))))
        th = p.get("thigh" + suffix, p["thigh"])
        sn = p.get("shin" + suffix, p["shin"])
        kn = add(hip, vec(th, L["thigh"]))
        legs.append((hip, kn, add(kn, vec(sn, L["shin"]))))
    return dict(hip=hip, sh=sh, head=head, arms=arms, legs=legs)


def place(pts, p):
    """Moves the figure onto the floor (y 88), or hangs it from its hands (y 16)."""
    allp = [pts["hip"], pts["sh"], (pts["head"][0], pts["head"][1] + L["head"])]
    for chain in pts["arms"] + pts["legs"]:
        allp += list(chain)
    xs = [q[0] for q in allp]
    dx = 50 - (min(xs) + max(xs)) / 2
    if p.get("anchor") == "hands":
        dy = 16 - min(a[2][1] for a in pts["arms"]) + p.get("sink", 0)
    else:
        dy = 88 - max(q[1] for q in allp) - p.get("lift", 0)
        if p.get("bench") or p.get("seat"):
            dy = min(dy, 62 - pts["hip"][1])
    mv = lambda q: (q[0] + dx, q[1] + dy)
    return dict(hip=mv(pts["hip"]), sh=mv(pts["sh"]), head=mv(pts["head"]),
                arms=[tuple(map(mv, c)) for c in pts["arms"]], legs=[tuple(map(mv, c)) for c in pts["legs"]])


def line(a, b, color, w):
    return f'<line x1="{a[0]:.1f}" y1="{a[1]:.1f}" x2="{b[0]:.1f}" y2="{b[1]:.1f}" stroke="{color}" stroke-width="{w}" stroke-linecap="round"/>'


def chain(c, color, w=4.6):
    return line(c[0], c[1], color, w) + line(c[1], c[2], color, w)


def equipment(kind, pts):
    hands = [a[2] for a in pts["arms"]]
    h = hands[0]
    out = []
    if kind in ("bar", "bar_back"):
        y = h[1]
        out.append(line((h[0] - 16, y), (h[0] + 16, y), INK, 2.4))
        for x in (h[0] - 15, h[0] + 15):
            out.append(f'<rect x="{x - 2:.1f}" y="{y - 6:.1f}" width="4" height="12" rx="1.5" fill="{ACCENT}"/>')
    elif kind == "db":
        for hh in hands:
            out.append(line((hh[0] - 4, hh[1]), (hh[0] + 4, hh[1]), INK, 2.2))
            for x in (hh[0] - 4.5, hh[0] + 4.5):
                out.append(f'<rect x="{x - 1.6:.1f}" y="{hh[1] - 3.5:.1f}" width="3.2" height="7" rx="1" fill="{ACCENT}"/>')
    elif kind == "kb":
        out.append(f'<circle cx="{h[0]:.1f}" cy="{h[1] + 5:.1f}" r="5" fill="{ACCENT}"/>')
    elif kind == "cable":
        out.append(line(h, (92, 6), FAR, 1.2))
        out.append(f'<rect x="88" y="4" width="8" height="90" rx="2" fill="none" stroke="{LINE}" stroke-width="1.5"/>')
    elif kind == "pullbar":
        out.append(line((22, 16), (78, 16), INK, 2.6))
    elif kind == "bars":
        out.append(line((h[0] - 8, h[1] + 1), (h[0] + 12, h[1] + 1), INK, 2.4))
        out.append(line((h[0] - 2, h[1] + 1), (h[0] - 2, 90), LINE, 2))
    elif kind == "box":
        out.append(f'<rect x="66" y="72" width="22" height="18" rx="2" fill="{LINE}"/>')
    elif kind == "wheel":
        out.append(f'<circle cx="{h[0]:.1f}" cy="{h[1] + 3:.1f}" r="4.5" fill="none" stroke="{ACCENT}" stroke-width="2.2"/>')
    return "".join(out)


def frame_svg(p, kind):
    pts = place(pose_points(p), p)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="320" height="320">',
             f'<rect width="100" height="100" rx="8" fill="{BG}"/>',
             line((6, 90), (94, 90), LINE, 1.6),
             # The figure is drawn at 82 % around the middle of the floor, so raised arms stay inside.
             '<g transform="translate(50 90) scale(0.82) translate(-50 -90)">']
    if p.get("bench"):
        parts.append(f'<rect x="{pts["hip"][0] - 10:.1f}" y="{pts["hip"][1] + 3:.1f}" width="44" height="5" rx="2" fill="{LINE}"/>')
        parts.append(line((pts["hip"][0] + 12, pts["hip"][1] + 8), (pts["hip"][0] + 12, 90), LINE, 2.5))
    if p.get("seat"):
        parts.append(f'<rect x="{pts["hip"][0] - 9:.1f}" y="{pts["hip"][1] + 3:.1f}" width="18" height="5" rx="2" fill="{LINE}"/>')
        parts.append(line((pts["hip"][0], pts["hip"][1] + 8), (pts["hip"][0], 90), LINE, 2.5))
    parts.append(chain(pts["legs"][1], FAR))
    parts.append(chain(pts["arms"][1], FAR))
    parts.append(line(pts["hip"], pts["sh"], INK, 6))
    parts.append(f'<circle cx="{pts["head"][0]:.1f}" cy="{pts["head"][1]:.1f}" r="{L["head"]}" fill="{INK}"/>')
    parts.append(chain(pts["legs"][0], INK))
    parts.append(chain(pts["arms"][0], INK))
    if kind:
        parts.append(equipment(kind, pts))
    parts.append("</g>")
    parts.append("</svg>\n")
    return "".join(parts)


def catalogue_assets():
    src = open(os.path.join(ROOT, "src", "core", "exercise_catalog.cpp"), encoding="utf-8").read()
    rows = re.findall(r'\{QStringLiteral\("[^"]*"\),\s*QStringLiteral\("[^"]*"\),\s*QStringLiteral\("([^"]*)"\)', src)
    return sorted({a for a in rows if a})


def family_of(asset):
    for pattern, fam in RULES:
        if re.search(pattern, asset):
            return fam
    return "raise"


def main():
    os.makedirs(OUT, exist_ok=True)
    names = []
    for asset in catalogue_assets():
        f0, f1, kind = FAMILIES[family_of(asset)]
        for i, pose in enumerate((f0, f1)):
            name = f"{asset}_{i}.svg"
            with open(os.path.join(OUT, name), "w", encoding="utf-8") as fh:
                fh.write(frame_svg(pose, kind))
            names.append(name)
    with open(os.path.join(ROOT, "assets", "exercises.qrc"), "w", encoding="utf-8") as fh:
        fh.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/vexo">\n')
        for n in names:
            fh.write(f"    <file>exercises/{n}</file>\n")
        fh.write("  </qresource>\n</RCC>\n")
    print(f"{len(names)} frames")


if __name__ == "__main__":
    main()
