#!/usr/bin/env python3
"""The demo disc: its folder, its ISO image and the checks of both.

  disc.py assemble OUT_DIR --program NAME=PATH ...
      draws the splash picture, writes tapstart.txt (whose region lines are
      the rectangles the picture shows), autorun.inf and the readme, and
      copies the built programs in, each under its name on the disc.
  disc.py iso DISC_DIR ISO_FILE
      checks names and label against the image format's limits, writes the
      image with xorriso, reads it back and compares it with the folder.
  disc.py extract ISO_FILE OUT_DIR
      writes the image's files, as its Joliet tree names them, into a fresh
      folder: what a drive holding the disc shows.
  disc.py compare DISC_DIR ISO_FILE
      for any disc: the image's Joliet tree, as Windows reads it, holds
      exactly the folder's files with their content.
  disc.py check DISC_DIR ISO_FILE
      checks the finished demo folder and image: every file there, autorun.inf and
      the parameter file byte for byte, the picture against the region
      lines, and the image's files against the folder's.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import font  # noqa: E402

# Volume label: ISO 9660 d-characters, and at most 16 of them so that the
# Joliet label (16 UCS-2 characters) is the same text.
VOLUME_LABEL = "TAPSTART_DEMO"

# Programs on the disc: the name on the disc, and the build's name for it.
PROGRAMS = {
    "Tapstart.exe": "Tapstart.exe",
    "Kestrix.exe": "Kestrix.exe",
    "cpuinf32.dll": "cpuinf32.dll",
    "setup.exe": "DemoSetup.exe",
    "product/DemoApp.exe": "DemoApp.exe",
}

# The seven lines of tapstart.txt, regions aside. The installer writes the
# value that lines 1 and 2 name; line 3 is the installer beside the launcher.
REGISTRY_KEY = r".DEFAULT\Software\Tapstart Demo\Demo Product"
VALUE_NAME = "ProgramPath"
INSTALLER = "setup.exe"
SPLASH = "splash.bmp"

# The picture and its three regions as (left, top, right, bottom), right and
# bottom outside. The window's one-pixel border covers the picture's last
# two columns and rows, so nothing that matters goes there.
WIDTH, HEIGHT = 640, 480
BORDER_HIDDEN = 2
REGIONS = {
    "launch": (40, 330, 210, 420),
    "install": (235, 330, 405, 420),
    "exit": (430, 330, 600, 420),
}
LABELS = {
    "launch": ("START", "RUN PRODUCT"),
    "install": ("INSTALL", "SET UP AGAIN"),
    "exit": ("EXIT", "CLOSE"),
}

AUTORUN = (
    "[autorun]\r\n"
    "open=Tapstart.exe\r\n"
    "icon=Tapstart.exe\r\n"
    "label=Tapstart Demo\r\n"
    "action=Start the Tapstart demo\r\n"
)

README = (
    "Tapstart demo disc\r\n"
    "==================\r\n"
    "\r\n"
    "This disc is a demo: its installer and its product are small programs\r\n"
    "that only show how the launcher works with a real product.\r\n"
    "\r\n"
    "If nothing happens when you insert the disc: Windows 7 and later do\r\n"
    "not start a disc by themselves; they offer AutoPlay, or do nothing when\r\n"
    "AutoRun is switched off. Open the disc in Explorer (Computer, then the\r\n"
    "CD drive) and double-click Tapstart.exe in its top folder.\r\n"
    "\r\n"
    "  Tapstart.exe   the launcher: installs the demo product the first time,\r\n"
    "                 then shows a picture with START, INSTALL and EXIT\r\n"
    "  Kestrix.exe    the system inspector, for technical support\r\n"
    "  setup.exe      the demo installer (Tapstart starts it for you)\r\n"
    "\r\n"
    "The demo installer copies the demo product to the folder\r\n"
    "\"Demo Product\" on the Windows drive and records it for the current\r\n"
    "machine's default user; on Windows Vista and later that needs an\r\n"
    "administrator's rights.\r\n"
)


# ---------------------------------------------------------------- picture

# Palette indexes. 0 to 15 are fixed colours; the background's gradient
# takes the entries from GRADIENT on.
BLACK, WHITE, SHADOW = 0, 1, 2
FILLS = {"launch": 3, "install": 5, "exit": 7}
FRAMES = {"launch": 4, "install": 6, "exit": 8}
GRADIENT, GRADIENT_STEPS = 16, 240

FIXED_COLOURS = [
    (0, 0, 0), (255, 255, 255), (10, 20, 40),
    (30, 140, 60), (170, 255, 190),    # start: fill, frame
    (200, 130, 20), (255, 220, 140),   # install
    (170, 40, 40), (255, 170, 170),    # exit
]


def palette():
    colours = list(FIXED_COLOURS)
    colours += [(0, 0, 0)] * (GRADIENT - len(colours))
    for step in range(GRADIENT_STEPS):
        t = step / (GRADIENT_STEPS - 1)
        colours.append((int(20 + 20 * t), int(40 + 90 * t), int(90 + 80 * t)))
    colours += [(0, 0, 0)] * (256 - len(colours))
    return colours


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(width * height)

    def fill(self, left, top, right, bottom, index):
        for y in range(max(top, 0), min(bottom, self.height)):
            row = y * self.width
            self.pixels[row + max(left, 0):row + min(right, self.width)] = \
                bytes([index]) * (min(right, self.width) - max(left, 0))

    def frame(self, rect, thickness, index):
        left, top, right, bottom = rect
        self.fill(left, top, right, top + thickness, index)
        self.fill(left, bottom - thickness, right, bottom, index)
        self.fill(left, top, left + thickness, bottom, index)
        self.fill(right - thickness, top, right, bottom, index)

    def text(self, text, centre_x, top, scale, index, shadow=None):
        left = centre_x - font.text_width(text, scale) // 2
        if shadow is not None:
            for x, y in font.text_pixels(text, scale):
                self.fill(left + x + scale // 2 + 1, top + y + scale // 2 + 1,
                          left + x + scale // 2 + 2, top + y + scale // 2 + 2, shadow)
        for x, y in font.text_pixels(text, scale):
            self.fill(left + x, top + y, left + x + 1, top + y + 1, index)

    def bmp(self, colours):
        """An 8-bit bottom-up BMP with the 40-byte Windows header."""
        stride = (self.width + 3) & ~3
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
        rows = b"".join(bytes(self.pixels[y * self.width:(y + 1) * self.width]).ljust(stride, b"\0")
                        for y in reversed(range(self.height)))
        offset = 14 + 40 + len(table)
        header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 8, 0,
                           len(rows), 2835, 2835, 256, 0)
        return header + info + table + rows


def draw_splash():
    canvas = Canvas(WIDTH, HEIGHT)
    for y in range(HEIGHT):
        canvas.fill(0, y, WIDTH, y + 1, GRADIENT + y * GRADIENT_STEPS // HEIGHT)
    middle = (WIDTH - BORDER_HIDDEN) // 2
    canvas.text("TAPSTART DEMO", middle, 60, 6, WHITE, SHADOW)
    canvas.text("A DEMO DISC - NOT A REAL PRODUCT", middle, 150, 2, WHITE, SHADOW)
    canvas.text("CLICK A REGION, OR PRESS ENTER TO START", middle, 250, 2, WHITE, SHADOW)
    canvas.text("ESC CLOSES", middle, 275, 2, WHITE, SHADOW)
    for name, rect in REGIONS.items():
        left, top, right, bottom = rect
        canvas.fill(left, top, right, bottom, FILLS[name])
        # The outermost pixels of the frame are the region's own edges.
        canvas.frame(rect, 3, FRAMES[name])
        title, hint = LABELS[name]
        centre = (left + right) // 2
        canvas.text(title, centre, top + 22, 3, WHITE, SHADOW)
        canvas.text(hint, centre, top + 58, 2, WHITE)
    canvas.text("REGIONS LIE WHERE TAPSTART.TXT LINES 5 TO 7 SAY", middle, 440, 1, WHITE)
    return canvas.bmp(palette())


def region_line(rect):
    return " ".join(str(n) for n in rect)


def parameter_file():
    lines = [REGISTRY_KEY, VALUE_NAME, INSTALLER, SPLASH,
             region_line(REGIONS["launch"]), region_line(REGIONS["exit"]),
             region_line(REGIONS["install"])]
    return "".join(line + "\r\n" for line in lines)


def ansi(text):
    return text.encode("cp1252")


# ---------------------------------------------------------------- folder

def disc_files():
    """Every file of the disc with its bytes, programs aside."""
    return {
        "autorun.inf": ansi(AUTORUN),
        "readme.txt": ansi(README),
        "tapstart.txt": ansi(parameter_file()),
        SPLASH: draw_splash(),
    }


def write_folder(out, files):
    """A folder holding exactly `files` ({"sub/name": bytes}); emptied first
    (the folder itself stays, as it may be a drive's mount point)."""
    os.makedirs(out, exist_ok=True)
    for entry in os.listdir(out):
        path = os.path.join(out, entry)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)
    for name, data in files.items():
        target = os.path.join(out, *name.split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)


def assemble(out, programs):
    missing = sorted(set(PROGRAMS) - set(programs))
    if missing:
        raise SystemExit("disc: no build given for " + ", ".join(missing))
    files = disc_files()
    for name, source in programs.items():
        with open(source, "rb") as f:
            files[name] = f.read()
    write_folder(out, files)


# ---------------------------------------------------------------- image

D_CHARACTERS = set("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")
# Characters a Joliet name may not hold.
JOLIET_FORBIDDEN = set("*/:;?\\") | {chr(c) for c in range(32)}
JOLIET_NAME_MAX = 64
ISO_DEPTH_MAX = 8
ISO_PATH_MAX = 255


def folder_files(folder):
    """{"sub/name": bytes} of every file below `folder`."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder).replace(os.sep, "/")] = f.read()
    return files


def is_level1_name(name, directory):
    """8.3 (a directory: 8, no dot) in d-characters once upper-cased, so the
    plain ISO 9660 tree holds the same names."""
    upper = name.upper()
    if directory:
        return 0 < len(upper) <= 8 and set(upper) <= D_CHARACTERS
    stem, dot, extension = upper.partition(".")
    return (0 < len(stem) <= 8 and len(extension) <= 3 and "." not in extension
            and set(stem + extension) <= D_CHARACTERS)


def name_problems(folder):
    problems = []
    if not (0 < len(VOLUME_LABEL) <= 16 and set(VOLUME_LABEL) <= D_CHARACTERS):
        problems.append(f"volume label {VOLUME_LABEL!r}: 1 to 16 of A-Z, 0-9, _")
    seen = {}
    for root, directories, names in os.walk(folder):
        for name in directories + names:
            path = os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/")
            directory = name in directories
            if len(name) > JOLIET_NAME_MAX or set(name) & JOLIET_FORBIDDEN:
                problems.append(f"{path}: not a Joliet name")
            if not is_level1_name(name, directory):
                problems.append(f"{path}: not an 8.3 name in A-Z, 0-9, _")
            if path.count("/") + (1 if directory else 0) > ISO_DEPTH_MAX:
                problems.append(f"{path}: deeper than {ISO_DEPTH_MAX} folders")
            if len(path) + 1 > ISO_PATH_MAX:
                problems.append(f"{path}: path longer than {ISO_PATH_MAX}")
            key = path.upper()
            if key in seen:
                problems.append(f"{path}: same name as {seen[key]} on the disc")
            seen[key] = path
    return problems


SECTOR = 2048


class IsoImage:
    """Just enough of an ISO 9660 reader to see the image as Windows does
    (the Joliet tree) and as a plain ISO 9660 reader does."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        self.primary = self.joliet = None
        for sector in range(16, len(self.data) // SECTOR):
            descriptor = self.data[sector * SECTOR:(sector + 1) * SECTOR]
            if descriptor[1:6] != b"CD001":
                break
            kind = descriptor[0]
            if kind == 255:
                break
            if kind == 1:
                self.primary = descriptor
            elif kind == 2 and descriptor[88:91] in (b"%/@", b"%/C", b"%/E"):
                self.joliet = descriptor

    def label(self, joliet):
        descriptor = self.joliet if joliet else self.primary
        raw = descriptor[40:72]
        text = raw.decode("utf-16-be") if joliet else raw.decode("ascii")
        return text.rstrip(" \0")

    def files(self, joliet):
        """{"sub/name": bytes} of the tree, names without their ";1"."""
        descriptor = self.joliet if joliet else self.primary
        files = {}
        self._walk(descriptor[156:190], "", joliet, files)
        return files

    def _extent(self, record):
        start = struct.unpack_from("<I", record, 2)[0]
        length = struct.unpack_from("<I", record, 10)[0]
        return self.data[start * SECTOR:start * SECTOR + length]

    def _walk(self, record, prefix, joliet, files):
        listing = self._extent(record)
        at = 0
        while at < len(listing):
            length = listing[at]
            if length == 0:
                at = (at // SECTOR + 1) * SECTOR
                continue
            entry = listing[at:at + length]
            at += length
            raw = entry[33:33 + entry[32]]
            if raw in (b"\0", b"\1"):
                continue
            name = raw.decode("utf-16-be") if joliet else raw.decode("ascii")
            name = name.split(";")[0]
            if not joliet and name.endswith("."):
                name = name[:-1]
            if entry[25] & 2:
                self._walk(entry, prefix + name + "/", joliet, files)
            else:
                files[prefix + name] = self._extent(entry)


def image_problems(folder, iso_path, joliet_only=False):
    """What of the image differs from the folder, as Windows and (unless
    `joliet_only`, for any disc's image) as a plain ISO 9660 reader with the
    demo's 8.3 names would see it."""
    problems = []
    image = IsoImage(iso_path)
    if image.primary is None or image.joliet is None:
        return ["the image has no " + ("Joliet" if image.primary else "primary") + " volume descriptor"]
    expected = folder_files(folder)
    trees = [(True, "Joliet", expected)]
    if not joliet_only:
        trees.append((False, "ISO 9660", {k.upper(): v for k, v in expected.items()}))
    for joliet, tree, wanted in trees:
        if not joliet_only and image.label(joliet) != VOLUME_LABEL:
            problems.append(f"{tree} label is {image.label(joliet)!r}, not {VOLUME_LABEL!r}")
        found = image.files(joliet)
        for name in sorted(set(wanted) - set(found)):
            problems.append(f"{tree}: {name} missing from the image")
        for name in sorted(set(found) - set(wanted)):
            problems.append(f"{tree}: {name} in the image but not in the folder")
        for name in sorted(set(wanted) & set(found)):
            if found[name] != wanted[name]:
                problems.append(f"{tree}: {name} differs from the folder's")
    return problems


def make_iso(folder, iso_path):
    problems = name_problems(folder)
    if problems:
        raise SystemExit("disc: cannot make the image:\n  " + "\n  ".join(problems))
    xorriso = shutil.which("xorriso")
    if not xorriso:
        raise SystemExit("disc: xorriso is missing (scripts/setup.sh installs it)")
    partial = iso_path + ".partial"
    # Level 1 with Joliet: Windows from XP on reads the Joliet names, older
    # readers the 8.3 names of the plain tree.
    result = subprocess.run([xorriso, "-as", "mkisofs", "-quiet", "-iso-level", "1", "-J",
                             "-V", VOLUME_LABEL, "-o", partial, folder],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise SystemExit("disc: xorriso failed:\n" + result.stdout)
    problems = image_problems(folder, partial)
    if problems:
        os.remove(partial)
        raise SystemExit("disc: the image read back differs:\n  " + "\n  ".join(problems))
    os.replace(partial, iso_path)


# ---------------------------------------------------------------- checks

def bmp_pixels(data):
    """(width, height, bits, colours used, pixel(x, y)) of an 8-bit BMP."""
    offset = struct.unpack_from("<I", data, 10)[0]
    size, width, height, _, bits = struct.unpack_from("<IiiHH", data, 14)
    used = struct.unpack_from("<I", data, 46)[0]
    stride = (width * bits // 8 + 3) & ~3

    def pixel(x, y):
        return data[offset + (abs(height) - 1 - y) * stride + x]
    return size, width, height, bits, used, pixel


def picture_problems(bmp, parameters):
    """The picture against the region lines: each region's outermost pixels
    are its frame, the pixels just outside are not."""
    problems = []
    size, width, height, bits, used, pixel = bmp_pixels(bmp)
    if (size, bits, used) != (40, 8, 256):
        problems.append(f"splash: header {size}, {bits} bits, {used} colours; want 40, 8, 256")
        return problems
    lines = parameters.split("\r\n")
    regions = {"launch": lines[4], "exit": lines[5], "install": lines[6]}
    for name, line in regions.items():
        numbers = line.split(" ")
        if len(numbers) != 4 or not all(n.lstrip("-").isdigit() for n in numbers):
            problems.append(f"{name}: line {line!r} is not four numbers one space apart")
            continue
        left, top, right, bottom = (int(n) for n in numbers)
        if not (0 <= left < right <= width - BORDER_HIDDEN and 0 <= top < bottom <= height - BORDER_HIDDEN):
            problems.append(f"{name}: {line} is not inside the visible picture")
            continue
        frame = FRAMES[name]
        edges = ([(x, top) for x in range(left, right)] + [(x, bottom - 1) for x in range(left, right)] +
                 [(left, y) for y in range(top, bottom)] + [(right - 1, y) for y in range(top, bottom)])
        if any(pixel(x, y) != frame for x, y in edges):
            problems.append(f"{name}: the picture's frame is not on the edges {line}")
        outside = ([(x, top - 1) for x in range(left, right)] + [(x, bottom) for x in range(left, right)] +
                   [(left - 1, y) for y in range(top, bottom)] + [(right, y) for y in range(top, bottom)])
        if any(pixel(x, y) == frame for x, y in outside):
            problems.append(f"{name}: the picture's frame reaches past the edges {line}")
    return problems


def check(folder, iso_path):
    problems = []
    files = folder_files(folder)
    wanted = set(PROGRAMS) | set(disc_files())
    for name in sorted(wanted - set(files)):
        problems.append(f"{name} missing from the disc folder")
    for name in sorted(set(files) - wanted):
        problems.append(f"{name} in the disc folder but not one of its files")
    for name in ("autorun.inf", "tapstart.txt", "readme.txt"):
        data = files.get(name, b"")
        if data.startswith((b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff")):
            problems.append(f"{name} starts with a byte-order mark")
        if data.replace(b"\r\n", b"").count(b"\n") or data.replace(b"\r\n", b"").count(b"\r"):
            problems.append(f"{name} has a line end other than CR LF")
        if not data.endswith(b"\r\n"):
            problems.append(f"{name} does not end with CR LF")
        if any(b > 0x7e for b in data):
            problems.append(f"{name} holds bytes outside plain ASCII")
    autorun = files.get("autorun.inf", b"").decode("cp1252").split("\r\n")
    keys = dict(line.split("=", 1) for line in autorun[1:] if "=" in line)
    if autorun[0] != "[autorun]":
        problems.append("autorun.inf does not begin with [autorun]")
    for key in ("open", "icon"):
        if keys.get(key) != "Tapstart.exe":
            problems.append(f"autorun.inf: {key}= does not name Tapstart.exe")
    for key in ("label", "action"):
        if not keys.get(key):
            problems.append(f"autorun.inf: no {key}=")
    if any(k.lower() == "useautoplay" for k in keys):
        problems.append("autorun.inf: UseAutoPlay must not be there")
    for name, data in disc_files().items():
        if name in files and files[name] != data:
            problems.append(f"{name} is not what the disc's description gives")
    if "tapstart.txt" in files and SPLASH in files:
        problems += picture_problems(files[SPLASH], files["tapstart.txt"].decode("cp1252"))
    problems += name_problems(folder)
    if not os.path.isfile(iso_path):
        problems.append(f"no image {iso_path}")
    else:
        problems += image_problems(folder, iso_path)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    make = commands.add_parser("assemble")
    make.add_argument("folder")
    make.add_argument("--program", action="append", default=[], metavar="NAME=PATH")
    for command, operands in (("iso", ("folder", "image")), ("extract", ("image", "folder")),
                              ("compare", ("folder", "image")), ("check", ("folder", "image"))):
        sub = commands.add_parser(command)
        for operand in operands:
            sub.add_argument(operand)
    args = parser.parse_args()

    if args.command == "assemble":
        built = dict(item.split("=", 1) for item in args.program)
        programs = {}
        for disc_name, build_name in PROGRAMS.items():
            if build_name in built:
                programs[disc_name] = built[build_name]
        assemble(args.folder, programs)
    elif args.command == "iso":
        make_iso(args.folder, args.image)
    elif args.command == "extract":
        write_folder(args.folder, IsoImage(args.image).files(joliet=True))
    else:
        if args.command == "compare":
            problems = image_problems(args.folder, args.image, joliet_only=True)
        else:
            problems = check(args.folder, args.image)
        for problem in problems:
            print("FAILED:", problem)
        if problems:
            return 1
        label = IsoImage(args.image).label(joliet=True)
        print(f"disc folder {args.folder} and image {args.image} (label {label}): every file checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
