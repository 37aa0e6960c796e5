"""Page making for the reading benchmark: prose typeset as a document is (the font's own
advances and kerning, antialiased, ordinary word spacing) by Pillow or ImageMagick, never
by Quillmark's renderer, and the degraded copies of those pages. Everything is seeded, so
the same fonts and libraries give the same pages.

Run as a script it writes pages into a folder:
    pages.py OUT_DIR --font 'DejaVu Serif' --size 24 --case natural --case jpeg75
"""

import argparse
import hashlib
import os
import random
import subprocess
import sys
import tempfile
from statistics import NormalDist

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont, ImageOps

HERE = os.path.dirname(os.path.abspath(__file__))
# The code that makes the pages, as loaded: a cache of pages is named after it, so pages
# made by an older copy are never taken for this one's.
with open(os.path.abspath(__file__), "rb") as _source:
    CODE_DIGEST = hashlib.sha256(_source.read()).hexdigest()
TRUETYPE = "/usr/share/fonts/truetype"
OPENTYPE = "/usr/share/fonts/opentype"

# Font families measured, by the name tables print. The paths are Debian's.
FONTS = {
    "DejaVu Serif": TRUETYPE + "/dejavu/DejaVuSerif.ttf",
    "DejaVu Sans Mono": TRUETYPE + "/dejavu/DejaVuSansMono.ttf",
    "DejaVu Sans": TRUETYPE + "/dejavu/DejaVuSans.ttf",
    "DejaVu Sans Bold": TRUETYPE + "/dejavu/DejaVuSans-Bold.ttf",
    "DejaVu Serif Italic": TRUETYPE + "/dejavu/DejaVuSerif-Italic.ttf",
    "Liberation Sans": TRUETYPE + "/liberation2/LiberationSans-Regular.ttf",
    "Liberation Serif": TRUETYPE + "/liberation2/LiberationSerif-Regular.ttf",
    "Liberation Mono": TRUETYPE + "/liberation2/LiberationMono-Regular.ttf",
    "Liberation Serif Bold": TRUETYPE + "/liberation2/LiberationSerif-Bold.ttf",
    "FreeSans": TRUETYPE + "/freefont/FreeSans.ttf",
    "FreeSerif": TRUETYPE + "/freefont/FreeSerif.ttf",
    "FreeMono": TRUETYPE + "/freefont/FreeMono.ttf",
    "Nimbus Roman": OPENTYPE + "/urw-base35/NimbusRoman-Regular.otf",
    "Nimbus Sans": OPENTYPE + "/urw-base35/NimbusSans-Regular.otf",
    "P052": OPENTYPE + "/urw-base35/P052-Roman.otf",
    "URW Bookman": OPENTYPE + "/urw-base35/URWBookman-Light.otf",
    "Tinos": TRUETYPE + "/croscore/Tinos-Regular.ttf",
    "Arimo": TRUETYPE + "/croscore/Arimo-Regular.ttf",
    "Cousine": TRUETYPE + "/croscore/Cousine-Regular.ttf",
    "Noto Serif": TRUETYPE + "/noto/NotoSerif-Regular.ttf",
    # Held out of the bundled network's training, to measure fonts it has never seen.
    "C059": OPENTYPE + "/urw-base35/C059-Roman.otf",
    "Noto Sans": TRUETYPE + "/noto/NotoSans-Regular.ttf",
}
UNSEEN_FONTS = ["C059", "Noto Sans"]

# Degradations of a page, in table order. "magick" is the clean page drawn by the second
# renderer; "blank" and "speckonly" hold no text at all.
CASES = [
    "natural", "magick", "tight", "jpeg75", "rot1", "rot3", "grey", "lowcontrast", "blurnoise",
    "half", "double", "inverted", "specks", "edge", "blank", "speckonly",
]
CASE_LABELS = {
    "natural": "natural typesetting (Pillow)",
    "magick": "natural typesetting (ImageMagick)",
    "tight": "tightly set (tracking -0.05 em)",
    "jpeg75": "JPEG quality 75",
    "rot1": "rotated 1° (anticlockwise)",
    "rot3": "rotated 3° (clockwise)",
    "grey": "grey text (110) on off-white",
    "lowcontrast": "low contrast (140 on 225)",
    "blurnoise": "Gaussian blur + noise",
    "half": "scaled 0.5x",
    "double": "scaled 2x",
    "inverted": "inverted (light on dark)",
    "specks": "a few specks",
    "edge": "last line touching the bottom edge",
    "blank": "blank page",
    "speckonly": "speck-only page",
}
EMPTY_CASES = {"blank", "speckonly"}

MEASURE_EM = 36  # line length in ems: about 70 characters, a book's column
LEADING = 1.25  # line pitch in ems
TIGHT_TRACKING = -0.05  # ems added after every character of a tightly set page


def font_path(name):
    if name in FONTS:
        return FONTS[name]
    if os.path.isfile(name):
        return name
    raise SystemExit(f"unknown font '{name}' (known: {', '.join(FONTS)})")


def read_paragraphs(path):
    with open(path, encoding="utf-8") as f:
        return [p.strip() for p in f.read().split("\n\n") if p.strip()]


def load_font(path, size):
    return ImageFont.truetype(path, size, layout_engine=ImageFont.Layout.RAQM)


def wrap(paragraphs, font, width):
    """Breaks the paragraphs into lines no wider than `width` pixels, word by word."""
    lines = []
    for paragraph in paragraphs:
        line = ""
        for word in paragraph.split():
            candidate = word if not line else line + " " + word
            if line and font.getlength(candidate) > width:
                lines.append(line)
                line = word
            else:
                line = candidate
        if line:
            lines.append(line)
    return lines


class Layout:
    """Where each line of a page goes: margins, baselines, the page size."""

    def __init__(self, font, size, lines, width=None):
        ascent, descent = font.getmetrics()
        self.margin = max(16, round(1.5 * size))
        self.pitch = max(round(LEADING * size), ascent + descent + 1)
        self.ascent, self.descent = ascent, descent
        self.lines = lines
        text_width = max((font.getlength(l) for l in lines), default=0)
        self.width = width or int(text_width) + 2 * self.margin + 1
        self.height = 2 * self.margin + ascent + descent + self.pitch * max(0, len(lines) - 1)

    def baseline(self, index):
        return self.margin + self.ascent + index * self.pitch


def draw_pillow(font, layout):
    """Black text on white, grey levels: 0 is full ink."""
    page = Image.new("L", (layout.width, layout.height), 255)
    draw = ImageDraw.Draw(page)
    for i, line in enumerate(layout.lines):
        draw.text((layout.margin, layout.baseline(i)), line, font=font, fill=0, anchor="ls")
    return page


def draw_pillow_tracked(font, layout, tracking):
    """As draw_pillow, with `tracking` pixels added after every character (negative: set
    tighter, so neighbours touch). Each glyph keeps the place the font's advances and
    kerning give it on the line, moved by the tracking of the characters before it."""
    page = Image.new("L", (layout.width, layout.height), 255)
    draw = ImageDraw.Draw(page)
    for i, line in enumerate(layout.lines):
        for k, char in enumerate(line):
            if char == " ":
                continue
            # Where the character starts: the prefix through it less its own advance, so
            # the kerning with the character before it counts.
            x = font.getlength(line[:k + 1]) - font.getlength(char) + k * tracking
            draw.text((layout.margin + x, layout.baseline(i)), char, font=font, fill=0,
                      anchor="ls")
    return page


def magick_escape(text):
    # -annotate expands %-escapes and backslashes, and reads a file for a leading @.
    text = text.replace("\\", "\\\\").replace("%", "%%")
    return "\\" + text if text.startswith("@") else text


def draw_magick(path, size, layout, out_path):
    command = ["/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert",
               "-size", f"{layout.width}x{layout.height}", "xc:white", "-font", path,
               "-density", "72", "-pointsize", str(size), "-fill", "black"]
    for i, line in enumerate(layout.lines):
        command += ["-annotate", f"+{layout.margin}+{layout.baseline(i)}", magick_escape(line)]
    command += ["-colorspace", "Gray", "-depth", "8", out_path]
    subprocess.run(command, check=True)


def seed_for(*parts):
    return int.from_bytes(hashlib.sha256("/".join(map(str, parts)).encode()).digest()[:8], "big")


def gaussian_noise(size, sigma, rng):
    """A grey image of noise centred on 128, from seeded uniform bytes through the normal
    quantile function."""
    dist = NormalDist(0, sigma)
    table = [max(0, min(255, round(128 + dist.inv_cdf((u + 0.5) / 256)))) for u in range(256)]
    noise = Image.frombytes("L", size, rng.randbytes(size[0] * size[1]))
    return noise.point(table)


def add_specks(page, size, rng, count, layout=None):
    """Dots of 1 to 3 pixels clear of any ink: half of them in the gaps between lines
    (where a profile segmenter takes a dot for a line of its own), the rest anywhere."""
    ink = page.point(lambda v: 255 if v < 200 else 0)
    near = ink.filter(ImageFilter.MaxFilter(7))
    far = ink.filter(ImageFilter.MaxFilter(2 * max(1, size // 4) + 1))
    draw = ImageDraw.Draw(page)
    between = count // 2 if layout and len(layout.lines) > 1 else 0
    placed = 0
    for _ in range(count * 200):
        if placed == count:
            break
        if placed < between:
            line = rng.randrange(len(layout.lines) - 1)
            top = layout.baseline(line) + layout.descent * 3 // 10
            bottom = layout.baseline(line + 1) - layout.ascent * 8 // 10
            x = rng.randrange(layout.margin, page.width - layout.margin)
            y = rng.randrange(top, max(top + 1, bottom))
            reach = near
        else:
            x = rng.randrange(2, page.width - 4)
            y = rng.randrange(2, page.height - 4)
            reach = far
        if reach.getpixel((x, y)):
            continue
        d = rng.choice([1, 2, 2, 3])
        draw.rectangle([x, y, x + d - 1, y + d - 1], fill=0)
        placed += 1
    return page


def degrade(case, page, size, font_name, layout=None):
    """The page for `case` from the natural page (grey levels, black on white). Returns an
    image and the file extension to save it with."""
    rng = random.Random(seed_for(case, font_name, size))
    if case == "natural":
        return page, "png"
    if case == "jpeg75":
        return page.convert("RGB"), "jpg"
    if case in ("rot1", "rot3"):
        angle = 1.0 if case == "rot1" else -3.0
        return page.rotate(angle, resample=Image.BICUBIC, expand=True, fillcolor=255), "png"
    if case in ("grey", "lowcontrast"):
        ink, paper = ((110, 110, 110), (246, 241, 228)) if case == "grey" else \
            ((140, 140, 140), (225, 225, 225))
        coverage = ImageOps.invert(page)
        return Image.composite(Image.new("RGB", page.size, ink),
                               Image.new("RGB", page.size, paper), coverage), "png"
    if case == "blurnoise":
        blurred = page.filter(ImageFilter.GaussianBlur(max(0.5, size / 24)))
        noise = gaussian_noise(page.size, 12, rng)
        return ImageChops.add(blurred, noise, scale=1.0, offset=-128), "png"
    if case == "half":
        return page.resize((page.width // 2, page.height // 2), Image.LANCZOS), "png"
    if case == "double":
        return page.resize((page.width * 2, page.height * 2), Image.BICUBIC), "png"
    if case == "inverted":
        return ImageOps.invert(page), "png"
    if case == "specks":
        return add_specks(page.copy(), size, rng, 12, layout), "png"
    if case == "edge":
        # Cut the page just under the last line's lowest ink, so it touches the edge.
        box = ImageOps.invert(page).getbbox()
        return page.crop((0, 0, page.width, box[3] if box else page.height)), "png"
    if case == "blank":
        return Image.new("L", page.size, 255), "png"
    if case == "speckonly":
        return add_specks(Image.new("L", page.size, 255), size, rng, 12), "png"
    raise SystemExit(f"unknown case '{case}' (known: {', '.join(CASES)})")


def write_whole(path, write):
    """Calls write(temporary path) for a file beside `path` and then puts it in its place,
    so that a run stopped halfway leaves no cut-short page for the next run to reuse."""
    folder, name = os.path.split(path)
    handle, temporary = tempfile.mkstemp(dir=folder or ".", prefix=f".{name}.",
                                         suffix=os.path.splitext(name)[1])
    os.close(handle)
    try:
        write(temporary)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def make_page(out_dir, text_path, font_name, size, case, width_px=None, lines=None):
    """Writes one page and then its true text (a page is reused only with both); returns
    (page path, truth path). The truth of a page with no text is empty."""
    path = font_path(font_name)
    font = load_font(path, size)
    if lines is None:
        lines = wrap(read_paragraphs(text_path), font, width_px or MEASURE_EM * size)
    layout = Layout(font, size, lines)
    stem = os.path.join(out_dir, f"{font_name.replace(' ', '')}-{size}-{case}")
    truth = stem + ".txt"
    if case == "magick":
        page_path = stem + ".png"
        write_whole(page_path, lambda p: draw_magick(path, size, layout, p))
    else:
        if case == "tight":
            image, ext = draw_pillow_tracked(font, layout, TIGHT_TRACKING * size), "png"
        else:
            image, ext = degrade(case, draw_pillow(font, layout), size, font_name, layout)
        page_path = f"{stem}.{ext}"
        if ext == "jpg":
            write_whole(page_path, lambda p: image.save(p, quality=75))
        else:
            write_whole(page_path, image.save)

    def write_truth(p):
        with open(p, "w", encoding="utf-8") as f:
            f.write("" if case in EMPTY_CASES else "".join(l + "\n" for l in lines))
    write_whole(truth, write_truth)
    return page_path, truth


def make_big_page(out_path, text_path, font_name, size, width, height):
    """A page of the given pixel size filled with the prose, repeated as needed; returns
    the number of glyphs (non-space characters) on it."""
    font = load_font(font_path(font_name), size)
    margin = max(16, round(1.5 * size))
    source = wrap(read_paragraphs(text_path), font, width - 2 * margin)
    layout = Layout(font, size, [], width)
    count = max(1, (height - 2 * margin - layout.ascent - layout.descent) // layout.pitch + 1)
    lines = [source[i % len(source)] for i in range(count)]
    layout = Layout(font, size, lines, width)
    layout.height = height
    draw_pillow(font, layout).save(out_path)
    with open(os.path.splitext(out_path)[0] + ".txt", "w", encoding="utf-8") as f:
        f.write("".join(l + "\n" for l in lines))
    return sum(len(l.replace(" ", "")) for l in lines)


def make_alphabet_page(out_dir, font_name, size, alphabet_lines):
    """The classes of the table, a space between neighbours so that every glyph stands
    apart, in the same natural style as the prose pages."""
    spaced = [" ".join(line) for line in alphabet_lines]
    font = load_font(font_path(font_name), size)
    layout = Layout(font, size, spaced)
    stem = os.path.join(out_dir, f"alphabet-{size}")
    draw_pillow(font, layout).save(stem + ".png")
    with open(stem + ".txt", "w", encoding="utf-8") as f:
        f.write("".join(l + "\n" for l in spaced))
    return stem + ".png", stem + ".txt"


def main():
    parser = argparse.ArgumentParser(description="Make benchmark pages.")
    parser.add_argument("out_dir")
    parser.add_argument("--text", default=os.path.join(HERE, "prose-table.txt"))
    parser.add_argument("--font", action="append", default=[])
    parser.add_argument("--size", action="append", type=int, default=[])
    parser.add_argument("--case", action="append", default=[])
    args = parser.parse_args()
    os.makedirs(args.out_dir, exist_ok=True)
    for font in args.font or ["DejaVu Serif"]:
        for size in args.size or [24]:
            for case in args.case or ["natural"]:
                print(make_page(args.out_dir, args.text, font, size, case)[0])


if __name__ == "__main__":
    sys.exit(main())
