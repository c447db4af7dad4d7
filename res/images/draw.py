#!/usr/bin/env python3
"""Draws qn's toolbar strip and icons and writes them as XPM files next to this script.

The toolbar images are pixel art held below as character grids; the icons are drawn from
simple shapes. Every colour is one of the standard 16, so the strip can be stored with 4 bits
per pixel. Run it after changing a picture and commit the XPM files it writes.

Each image also has a version of twice its size, NAME@2x.xpm, for screens of two device pixels
per pixel, so that Qt never has to blur one up: the shapes of the icons are drawn again at that
size, and the toolbar's pixel art has each of its pixels drawn as two by two.
"""
import os

PALETTE = {  # character -> colour; the standard 16-colour palette, plus transparency
    'k': '#000000', 'm': '#800000', 'G': '#008000', 'o': '#808000',
    'n': '#000080', 'p': '#800080', 't': '#008080', '.': '#C0C0C0',
    'g': '#808080', 'r': '#FF0000', 'l': '#00FF00', 'y': '#FFFF00',
    'b': '#0000FF', 'f': '#FF00FF', 'c': '#00FFFF', 'w': '#FFFFFF',
    ' ': 'None',
}

# Toolbar images, 16 by 15 each, in button order: New, Open, Save, Cut, Copy, Paste, Print, About.
TOOLBAR = [
    [  # a blank page with a folded corner
        "................",
        "...kkkkkkkk.....",
        "...kwwwwwwkk....",
        "...kwwwwwwkwk...",
        "...kwwwwwwkwwk..",
        "...kwwwwwwkkkkk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kwwwwwwwwwwk.",
        "...kkkkkkkkkkkk.",
        "................",
    ],
    [  # an opening folder: dark back, bright front flap tilted open
        "................",
        "................",
        ".kkkk...........",
        "koooook.........",
        "kooooookkkkkk...",
        "kooooooooooook..",
        "kooookkkkkkkkkkk",
        "koookyyyyyyyyyyk",
        "kookyyyyyyyyyyk.",
        "kokyyyyyyyyyyk..",
        "kkyyyyyyyyyyk...",
        "kkkkkkkkkkkk....",
        "................",
        "................",
        "................",
    ],
    [  # a diskette: label at the top, metal shutter at the bottom
        "................",
        ".kkkkkkkkkkkkkk.",
        ".knwwwwwwwwwwnk.",
        ".knwnnnnnnnnwnk.",
        ".knwwwwwwwwwwnk.",
        ".knwnnnnnnnnwnk.",
        ".knwwwwwwwwwwnk.",
        ".knnnnnnnnnnnnk.",
        ".knnnnnnnnnnnnk.",
        ".knnggggggggnnk.",
        ".knnggkkggggnnk.",
        ".knnggkkggggnnk.",
        ".kknggggggggnnk.",
        "..kkkkkkkkkkkkk.",
        "................",
    ],
    [  # scissors, blades up, handles down
        "...k.......k....",
        "...kk.....kk....",
        "....k.....k.....",
        "....kk...kk.....",
        ".....k...k......",
        ".....kk.kk......",
        "......kwk.......",
        ".......k........",
        "......n.n.......",
        ".....n...n......",
        "..nnn.....nnn...",
        ".n...n...n...n..",
        ".n...n...n...n..",
        ".n...n...n...n..",
        "..nnn.....nnn...",
    ],
    [  # two overlapping pages with lines of text
        "kkkkkkk.........",
        "kwwwwwkk........",
        "kwnnnwkwk.......",
        "kwwwwwkkkk......",
        "kwnnnnwwwk......",
        "kwwwwkkkkkkk....",
        "kwnnnkwwwwwkk...",
        "kwwwwkwwwwwkwk..",
        "kwnnnkwnnnwkkkk.",
        "kwwwwkwwwwwwwwk.",
        "kkkkkkwnnnnnnwk.",
        ".....kwwwwwwwwk.",
        ".....kwnnnnnnwk.",
        ".....kwwwwwwwwk.",
        ".....kkkkkkkkkk.",
    ],
    [  # a clipboard with a page on it
        "....kkkk........",
        ".kkkgwwgkkk.....",
        "kookgkkgkook....",
        "koookkkkoook....",
        "kooooooooook....",
        "kooooookkkkkkk..",
        "kooooookwwwwwkk.",
        "kooooookwnnnwkwk",
        "kooooookwwwwwkkk",
        "kooooookwnnnnnwk",
        "kooooookwwwwwwwk",
        "kooooookwnnnnnwk",
        "kkkkkkkkwwwwwwwk",
        ".......kwnnnnnwk",
        ".......kkkkkkkkk",
    ],
    [  # a printer with a sheet coming out of it
        "................",
        "....kkkkkkkk....",
        "....kwwwwwwk....",
        "....kwkkkkwk....",
        "....kwwwwwwk....",
        "..kkkkkkkkkkkk..",
        ".kwwwwwwwwwwwwk.",
        ".kggggggggggggk.",
        ".kgggggggggglgk.",
        ".kggggggggggggk.",
        ".kgkkkkkkkkkkgk.",
        ".kggkwwwwwwkggk.",
        "..kkkwkkkkwkkk..",
        "....kwwwwwwk....",
        "....kkkkkkkk....",
    ],
    [  # a yellow question mark
        "................",
        ".....kkkkkk.....",
        "....kyyyyyyk....",
        "...kyyykkyyyk...",
        "...kyyk..kyyk...",
        "....kk...kyyk...",
        "........kyyyk...",
        ".......kyyyk....",
        "......kyyyk.....",
        "......kyyk......",
        "......kkkk......",
        "......kyyk......",
        "......kyyk......",
        "......kkkk......",
        "................",
    ],
]


def grid(width, height, fill):
    return [[fill] * width for _ in range(height)]


def toolbar_strip():
    strip = grid(16 * len(TOOLBAR), 15, '.')
    for n, image in enumerate(TOOLBAR):
        assert len(image) == 15, n
        for y, row in enumerate(image):
            assert len(row) == 16, (n, y, row)
            for x, c in enumerate(row):
                strip[y][16 * n + x] = c
    return strip


def arrow(img, left, right, middle, shaft, head):
    """A right-pointing arrow: a shaft of half-height `shaft`, a head of half-height `head`."""
    neck = right - head
    for x in range(left, right + 1):
        half = shaft if x < neck else right - x
        for y in range(middle - half, middle + half + 1):
            img[y][x] = 'w'


def main_icon(scale=1):
    """Two white arrows on black crossed by a red band; `scale` 2 draws it at 64 by 64."""
    size = 32 * scale
    img = grid(size, size, 'k')
    for middle in (8, 23):
        arrow(img, 4 * scale, 28 * scale - 1, middle * scale + scale // 2,
              2 * scale + scale // 2, 6 * scale + scale // 2)
    for y in range(size):  # the red band, lower left to upper right
        for x in range(size):
            if abs(x + y - (size - 1)) <= 2 * scale + (scale - 1):
                img[y][x] = 'r'
    return img


def doubled(img):
    """Pixel art at twice its size: every pixel becomes two by two, as sharp as the original."""
    return [[c for c in row for _ in (0, 1)] for row in img for _ in (0, 1)]


FONT = {  # 3 by 5 capitals and digits for the document icon
    'D': ["rr.", "r.r", "r.r", "r.r", "rr."],
    'O': [".r.", "r.r", "r.r", "r.r", ".r."],
    'C': [".rr", "r..", "r..", "r..", ".rr"],
    '1': [".r.", "rr.", ".r.", ".r.", "rrr"],
}


def letters(img, text, left, top):
    for n, ch in enumerate(text):
        for y, row in enumerate(FONT[ch]):
            for x, c in enumerate(row):
                if c == 'r':
                    img[top + y][left + 4 * n + x] = 'r'


def page(img, left, top, right, bottom, fold):
    """A white page with a black outline and its upper right corner folded down."""
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            corner = x > right - fold and y < top + fold
            if corner and (x - (right - fold)) > (y - top):
                continue  # cut off: shows the ground
            edge = x in (left, right) or y in (top, bottom)
            diagonal = corner and (x - (right - fold)) == (y - top)
            img[y][x] = 'k' if edge or diagonal else 'w'
    for i in range(1, fold):  # the folded-down flap's lower edge and inner side
        img[top + fold][right - fold + i] = 'k'
        img[top + i][right - fold] = 'k'


def text_lines(img, left, right, rows):
    for y in rows:
        for x in range(left, right + 1):
            img[y][x] = 'g'


def document_icon(size):
    img = grid(size, size, ' ')
    if size == 32:
        page(img, 3, 0, 28, 31, 6)
        letters(img, "DOC1", 6, 3)
        text_lines(img, 6, 25, range(11, 29, 3))
    else:
        page(img, 0, 0, 15, 15, 3)
        letters(img, "DOC", 2, 4)
        text_lines(img, 2, 13, (11, 13))
    return img


def write_xpm(name, img):
    used = sorted({c for row in img for c in row})
    lines = ["/* XPM */",
             "static const char *%s[] = {" % name.replace('-', '_').replace('@', '_at_'),
             '"%d %d %d 1",' % (len(img[0]), len(img), len(used))]
    lines += ['"%s c %s",' % (c, PALETTE[c]) for c in used]
    lines += ['"%s",' % ''.join(row) for row in img]
    lines.append("};")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name + ".xpm")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    write_xpm("toolbar", toolbar_strip())
    write_xpm("mainframe", main_icon())
    write_xpm("document32", document_icon(32))
    write_xpm("document16", document_icon(16))
    write_xpm("toolbar@2x", doubled(toolbar_strip()))
    write_xpm("mainframe@2x", main_icon(2))
    write_xpm("document32@2x", doubled(document_icon(32)))
