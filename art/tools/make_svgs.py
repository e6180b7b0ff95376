#!/usr/bin/env python3
"""Writes the SVG sources under art/ from one place, so that the fourteen item
badges and the five mode panels share their look. The SVGs it writes are the
editable sources that art/export renders; after running this, look at the
pictures, touch up single SVGs by hand if needed, and commit both."""

import math
import os

ART = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write(rel, text):
    path = os.path.join(ART, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.strip() + "\n")


def svg_head(width, height, comment):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<!-- {comment} -->\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">')


def top_down(gid, top, bottom):
    """A vertical gradient from top to bottom, for rims and panels."""
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


# ---------------------------------------------------------------- items ---

# Badge colour says whom the item acts on.
PALETTE = {
    # name: (highlight, body, deep, rim-top, rim-bottom)
    "picker": ("#7be38f", "#25a244", "#0f5a24", "#a6f0b3", "#0a3d18"),
    "others": ("#ff8a80", "#d3302a", "#74110e", "#ffb3ad", "#4d0907"),
    "field":  ("#8ab8ff", "#2d6ad4", "#12357e", "#b5d1ff", "#0a2152"),
    "joker":  ("#e3a8ff", "#9436d6", "#4a1474", "#f0ccff", "#2f0b4c"),
}

W = 'fill="none" stroke="#fff" stroke-linecap="round" stroke-linejoin="round"'


def arrowhead(tip_x, tip_y, angle_deg, length=8.0, half_width=5.5):
    """Filled triangle whose tip is at (tip_x, tip_y), pointing along angle."""
    a = math.radians(angle_deg)
    bx, by = tip_x - length * math.cos(a), tip_y - length * math.sin(a)
    px, py = -math.sin(a) * half_width, math.cos(a) * half_width
    pts = [(tip_x, tip_y), (bx + px, by + py), (bx - px, by - py)]
    return '<polygon fill="#fff" stroke="#fff" stroke-width="1.5" stroke-linejoin="round" points="%s"/>' % " ".join(
        "%.2f,%.2f" % p for p in pts)


def burst(cx, cy, radii, inner, start_deg=-90.0):
    pts = []
    n = len(radii)
    for i, r in enumerate(radii):
        a = math.radians(start_deg + 360.0 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        a2 = math.radians(start_deg + 360.0 * (i + 0.5) / n)
        pts.append((cx + inner * math.cos(a2), cy + inner * math.sin(a2)))
    return " ".join("%.2f,%.2f" % p for p in pts)


def star(cx, cy, r_out, r_in, points=5):
    return burst(cx, cy, [r_out] * points, r_in)


MOTIFS = {
    # Thick line, pushed apart by two arrows.
    "dicker": ("others", f"""
  <line x1="14" y1="24" x2="34" y2="24" {W} stroke-width="10"/>
  <polyline points="18.5,14 24,9 29.5,14" {W} stroke-width="4"/>
  <polyline points="18.5,34 24,39 29.5,34" {W} stroke-width="4"/>"""),
    # Thin line, squeezed by two arrows.
    "duenner": ("picker", f"""
  <line x1="12.5" y1="24" x2="35.5" y2="24" {W} stroke-width="3"/>
  <polyline points="18.5,10.5 24,15.5 29.5,10.5" {W} stroke-width="4"/>
  <polyline points="18.5,37.5 24,32.5 29.5,37.5" {W} stroke-width="4"/>"""),
    "schneller": ("picker", f"""
  <polyline points="13.5,14 22.5,24 13.5,34" {W} stroke-width="5"/>
  <polyline points="25,14 34,24 25,34" {W} stroke-width="5"/>"""),
    "langsamer": ("others", f"""
  <polyline points="34.5,14 25.5,24 34.5,34" {W} stroke-width="5"/>
  <polyline points="23,14 14,24 23,34" {W} stroke-width="5"/>"""),
    # A hairpin: the curve turns on the spot.
    "enger": ("picker", f"""
  <path d="M 17 37 L 17 21 A 6 6 0 0 1 29 21 L 29 27" {W} stroke-width="4.5"/>
  {arrowhead(29, 36, 90, 9, 6)}"""),
    # A long, gentle arc: the curve needs room to turn.
    "weiter": ("others", f"""
  <path d="M 11 36 A 24 24 0 0 1 31 15.5" {W} stroke-width="4.5"/>
  {arrowhead(38.5, 13.2, -16, 9, 6)}"""),
    # A trail that breaks up and fades out.
    "unsichtbar": ("picker", f"""
  <defs><linearGradient id="fade" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="#fff" stop-opacity="1"/>
    <stop offset="1" stop-color="#fff" stop-opacity="0.5"/>
  </linearGradient></defs>
  <path d="M 10.5 31 C 17 11, 26 39, 37.5 16" fill="none" stroke="url(#fade)" stroke-width="5"
        stroke-linecap="round" stroke-dasharray="5.5 5.5"/>"""),
    # A shield with a star.
    "unsterblich": ("picker", """
  <path d="M 24 9.5 L 35.5 13.5 L 35.5 23 C 35.5 30.5 30.5 35.5 24 38.5 C 17.5 35.5 12.5 30.5 12.5 23 L 12.5 13.5 Z"
        fill="#fff" stroke="#fff" stroke-width="1" stroke-linejoin="round"/>
  <polygon fill="#25a244" points="%s"/>""" % star(24, 23.5, 7.5, 3.2)),
    "joker": ("joker", """
  <text x="24" y="37.5" text-anchor="middle" font-family="Liberation Sans" font-weight="bold" font-size="37"
        fill="#fff">?</text>"""),
    # A broom, tilted as if sweeping.
    "putzen": ("field", f"""
  <g transform="rotate(32 24 24)">
    <line x1="24" y1="6.5" x2="24" y2="23" {W} stroke-width="4"/>
    <rect x="18" y="22" width="12" height="5" rx="1.5" fill="#fff"/>
    <polygon fill="#fff" stroke="#fff" stroke-width="1" stroke-linejoin="round"
             points="17.5,27 30.5,27 34.5,39.5 31.5,37 28.5,40 25.5,37 22.5,40 19.5,37 16.5,40 13.5,39.5"/>
  </g>"""),
    # Two paths that cross and swap places.
    "tauschen": ("field", f"""
  <path d="M 10.5 16 L 15 16 C 24 16, 22 32, 31 32" {W} stroke-width="4"/>
  <path d="M 10.5 32 L 15 32 C 24 32, 22 16, 31 16" {W} stroke-width="4"/>
  {arrowhead(38.5, 16, 0, 8.5, 5.5)}
  {arrowhead(38.5, 32, 0, 8.5, 5.5)}"""),
    # A tipped cocktail glass.
    "drunken": ("others", f"""
  <g transform="rotate(-14 24 25)">
    <polygon points="11.5,12.5 36.5,12.5 24,26" fill="#fff" stroke="#fff" stroke-width="2" stroke-linejoin="round"/>
    <line x1="24" y1="25" x2="24" y2="35" {W} stroke-width="3.5"/>
    <line x1="17" y1="36.5" x2="31" y2="36.5" {W} stroke-width="4"/>
  </g>
  <circle cx="33.5" cy="9.8" r="3" fill="#fff"/>"""),
    "explosion": ("field", """
  <polygon fill="#fff" stroke="#fff" stroke-width="1.2" stroke-linejoin="round" points="%s"/>
  <circle cx="24" cy="24" r="4.5" fill="#2d6ad4"/>""" % burst(24, 24, [15.5, 12, 15, 11.5, 15.5, 12.5, 14.5, 11.5, 15, 12], 6.5, -80)),
    "medic": ("picker", """
  <path d="M 19 11 H 29 V 19 H 37 V 29 H 29 V 37 H 19 V 29 H 11 V 19 H 19 Z" fill="#fff"
        stroke="#fff" stroke-width="1" stroke-linejoin="round"/>"""),
}


def item_svg(name, group, motif):
    hi, body, deep, rim_top, rim_bottom = PALETTE[group]
    head = svg_head(48, 48, f'Item badge "{name}": colour = whom it acts on, white motif = what it does.')
    return f"""
{head}
  <defs>
    {top_down("rim", rim_top, rim_bottom)}
    <radialGradient id="body" cx="0.42" cy="0.34" r="0.72">
      <stop offset="0" stop-color="{hi}"/>
      <stop offset="0.5" stop-color="{body}"/>
      <stop offset="1" stop-color="{deep}"/>
    </radialGradient>
    <filter id="lift" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="0.7"/>
      <feOffset dy="1" result="blur"/>
      <feFlood flood-color="#000" flood-opacity="0.45"/>
      <feComposite in2="blur" operator="in"/>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
  </defs>
  <circle cx="24" cy="24" r="23" fill="url(#rim)"/>
  <circle cx="24" cy="24" r="20.5" fill="url(#body)"/>
  <g filter="url(#lift)">{motif}
  </g>
</svg>"""


# ---------------------------------------------------------------- modes ---

MODES = [
    # file, title, title size, accent, lines
    ("normal", "Normal", 32, "#3ccf5e", ["Alle Items,", "normale Stärke"]),
    ("classic", "Klassisch", 32, "#9fb3c8", ["Keine Items –", "nur Kurven und Lücken"]),
    ("x2.5", "Mal 2,5", 32, "#ff8a2a", ["Jedes Item wirkt", "2,5-mal so stark"]),
    ("ayce", "Alles, was geht", 28, "#ffd23a", ["Mehrmals pro Sekunde Dicker", "und Putzkolonne, keine Lücken"]),
    ("psychiatrie", "Psychiatrie", 32, "#e05cff", ["Die Wände rücken näher,", "viel Putzkolonne"]),
]


def mode_svg(file, title, size, accent, lines):
    sub = "\n".join(
        f'  <text x="120" y="{67 + 17 * i}" text-anchor="middle" font-family="DejaVu Sans Condensed" font-weight="bold" '
        f'font-size="13" fill="#e9ecf2">{line}</text>' for i, line in enumerate(lines))
    head = svg_head(240, 100, f'Mode card "{title}" for the lobby carousel (drawn opaque, 240 x 100).')
    return f"""
{head}
  <defs>{top_down("panel", "#252a38", "#12141b")}</defs>
  <rect width="240" height="100" fill="#000"/>
  <rect x="3" y="3" width="234" height="94" rx="12" fill="url(#panel)" stroke="{accent}" stroke-width="3"/>
  <rect x="14" y="49" width="212" height="3" rx="1.5" fill="{accent}"/>
  <text x="120" y="40" text-anchor="middle" font-family="Liberation Sans" font-weight="bold" font-size="{size}"
        fill="#fff">{title}</text>
{sub}
</svg>"""


def main():
    for name, (group, motif) in MOTIFS.items():
        write(f"items/{name}.svg", item_svg(name, group, motif))
    for mode in MODES:
        write(f"modi/{mode[0]}.svg", mode_svg(*mode))


if __name__ == "__main__":
    main()
