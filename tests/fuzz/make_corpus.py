#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora: small parameter files and BMP files
of each kind the loader reads. Run from anywhere; rewrites corpus/.
The picture reader's JPEG and PNG seeds (corpus/picture_read_fuzz/*.jpg,
*.png) were written once with ImageMagick and are kept as they are, as are
the image reader's seeds (corpus/iso_image_fuzz: xorriso images of a small
folder, plain, with Joliet names, with Rock Ridge, and one with a Joliet
folder named "..", each from sector 16 on) and the description reader's
(corpus/description_file_fuzz: the demo's and the starter's descriptions and
a few structures at and beyond the limits). The Exif seeds are those JPEGs
with an Exif segment put in here, as cameras write it (both byte orders)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def bmp(width, height, bits, table=b"", pixels=b"", compression=0, size_image=0,
        clr_used=0, header_size=40, core=False, masks=b""):
    if core:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        header = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits,
                             compression, size_image, 2835, 2835, clr_used, 0)
        header += b"\0" * (header_size - 40)
    header += masks
    off = 14 + len(header) + len(table)
    body = header + table + pixels
    return struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, off) + body


def entries(count, size=4):
    return b"".join(bytes([i & 255, (i * 3) & 255, (255 - i) & 255, 0][:size]) for i in range(count))


def main():
    params = {
        "plain.txt": b"Software\\Acme\\Product\nPath\nsetup.exe\nsplash.bmp\n40 380 200 430\n10 20 30 40\n-5 0 100 50\n",
        "crlf.txt": b"Software\\Acme\r\nPath\r\nsetup.exe /s\r\nsplash.bmp\r\n1 2 3 4\r\n5 6 7\r\n8 9\r\n",
        "ctrlz.txt": b"key\nvalue\nset\x1aup\npic.bmp\n",
        "nul_bom.txt": b"\xef\xbb\xbfkey\0x\nvalue\r\n\rsetup\r\npic\r",
        "sjis.txt": b"\x83\x5c\x83\x74\x83\x67\nvalue\nsetup.exe\npic.bmp\n1\x81 2 3 4\n\x82\xa0 5 6 7\n 10  20 30\t40\n",
        "huge_numbers.txt": b"k\nv\ns\np\n99999999999 -2147483649 2147483647 +0\n",
    }
    for name, data in params.items():
        write("launch_parameters_fuzz", name, data)

    images = {
        "1bit.bmp": bmp(9, 2, 1, entries(2), b"\x55\xaa\0\0" * 2),
        "4bit.bmp": bmp(3, 2, 4, entries(16), b"\x12\x30\0\0" * 2),
        "8bit_clrused.bmp": bmp(2, 2, 8, entries(256), b"\x01\x02\0\0" * 2, clr_used=2),
        "24bit.bmp": bmp(2, 2, 24, b"", b"\xff\0\0\0\xff\0\0\0" * 2),
        "24bit_topdown.bmp": bmp(2, -2, 24, b"", b"\xff\0\0\0\xff\0\0\0" * 2),
        "16bit_bitfields.bmp": bmp(2, 1, 16, b"", b"\0\xf8\xe0\x07", compression=3),
        "16bit_565_masks.bmp": bmp(2, 2, 16, entries(2), b"\x00\xf8\xe0\x07" * 2, compression=3,
                                   clr_used=2, masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)),
        "32bit_masks_rgb.bmp": bmp(2, 1, 32, b"", b"\xff\0\0\0\0\0\xff\0", compression=3,
                                   masks=struct.pack("<III", 0xFF, 0xFF00, 0xFF0000)),
        "rle8.bmp": bmp(4, 2, 8, entries(256), b"\x04\x01\0\0\x04\x02\0\1", compression=1, size_image=8),
        "core_4bit.bmp": bmp(3, 2, 4, entries(16, 3), b"\x12\x30\0\0" * 2, core=True),
        "core_1bit.bmp": bmp(3, 1, 1, entries(2, 3), b"\x40\0\0\0" + b"\0" * 20, core=True),
        "short_pixels.bmp": bmp(16, 16, 24, b"", b"\x80" * 10, size_image=10),
    }
    for name, data in images.items():
        write("splash_image_fuzz", name, data)

    # The conversion reads the later headers, 2 bits and alpha masks too.
    v5 = bmp(2, -2, 32, b"", b"\x10\x20\x30\xff\x40\x50\x60\x00" * 2, compression=3, header_size=124)
    v5 = v5[:54] + struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000) + v5[70:]
    pictures = dict(images)
    pictures.update({
        "2bit.bmp": bmp(5, 2, 2, entries(4), b"\x1b\x40\0\0" * 2),
        "v5_alpha_topdown.bmp": v5,
        "rle4.bmp": bmp(4, 2, 4, entries(16), b"\x04\x12\0\0\0\x04\x34\x56\0\1", compression=2, size_image=10),
        "alphabitfields.bmp": bmp(1, 1, 32, b"", b"\x01\x02\x03\x80", compression=6,
                                  masks=struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)),
    })
    pictures.update(exif_seeds())
    for name, data in pictures.items():
        write("picture_read_fuzz", name, data)


def exif_app1(order, orientation):
    """An APP1 Exif segment: TIFF header, IFD0 with Make and Orientation."""
    e = "<" if order == b"II" else ">"
    tiff = order + struct.pack(e + "HIH", 42, 8, 2)
    tiff += struct.pack(e + "HHI", 0x010F, 2, 4) + b"Cam\0"
    tiff += struct.pack(e + "HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack(e + "I", 0)
    payload = b"Exif\0\0" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def exif_seeds():
    folder = os.path.join(here, "corpus", "picture_read_fuzz")
    seeds = {}
    for source, order, orientation in (("baseline.jpg", b"MM", 6), ("subsampled.jpg", b"II", 5)):
        with open(os.path.join(folder, source), "rb") as jpeg:
            data = jpeg.read()
        seeds["exif_%s_%d.jpg" % (order.decode(), orientation)] = data[:2] + exif_app1(order, orientation) + data[2:]
    return seeds


if __name__ == "__main__":
    main()
