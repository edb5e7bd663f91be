#!/usr/bin/env python3
"""Writes the GIF and PNG files the image decoder tests read, from the GIF89a and PNG standards
alone (no image library), so the decoders are checked against an encoder written apart from them.

Every image's pixels follow sample(x, y, c) below; the tests compute the same values.
Run from this folder: python3 make_images.py
"""
import struct
import zlib


def sample(x, y, c, levels):
    return (x * 5 + y * 3 + c * 7 + x * y) % levels


# ---------------------------------------------------------------- GIF

def lzw(indices, min_code_size, clear_when_full=True):
    """Variable-width LZW as GIF defines it, codes packed least significant bit first."""
    clear = 1 << min_code_size
    end = clear + 1
    out = []  # (code, width)

    def reset():
        return {bytes([i]): i for i in range(clear)}, clear + 2, min_code_size + 1

    table, free, width = reset()
    out.append((clear, width))
    cur = b""
    full = False
    for i in indices:
        nxt = cur + bytes([i])
        if nxt in table:
            cur = nxt
            continue
        out.append((table[cur], width))
        if free < 4096:
            table[nxt] = free
            free += 1
            # The decoder widens one code later than the encoder adds, hence the ">".
            if free > (1 << width) and width < 12:
                width += 1
        elif clear_when_full:
            out.append((clear, width))
            table, free, width = reset()
        else:
            full = True
        cur = bytes([i])
    if cur:
        out.append((table[cur], width))
    out.append((end, width))
    bits = 0
    nbits = 0
    data = bytearray()
    for code, w in out:
        bits |= code << nbits
        nbits += w
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    return bytes(data), full


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def interlace_order(height):
    rows = []
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        rows += list(range(start, height, step))
    return rows


def gif_image(w, h, indices, min_code_size, interlaced=False, local_table=None, clear_when_full=True):
    rows = interlace_order(h) if interlaced else list(range(h))
    ordered = [indices[y * w + x] for y in rows for x in range(w)]
    packed = (0x40 if interlaced else 0)
    table = b""
    if local_table is not None:
        bits = max(1, (len(local_table) - 1).bit_length())
        packed |= 0x80 | (bits - 1)
        table = b"".join(bytes(c) for c in local_table) + b"\0\0\0" * ((1 << bits) - len(local_table))
    data, full = lzw(ordered, min_code_size, clear_when_full)
    assert full != clear_when_full or len(indices) < 4096
    return (b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, packed) + table + bytes([min_code_size])
            + sub_blocks(data))


def gif(w, h, colors, images, version=b"GIF89a", aspect=0, extensions_before=b""):
    if colors is None:
        packed = 0x07  # no global table, 256 colours
        table = b""
    else:
        bits = max(1, (len(colors) - 1).bit_length())
        packed = 0x80 | (bits - 1)
        table = b"".join(bytes(c) for c in colors) + b"\0\0\0" * ((1 << bits) - len(colors))
    return (version + struct.pack("<HHBBB", w, h, packed, 0, aspect) + table + extensions_before
            + b"".join(images) + b"\x3b")


def graphic_control(transparent):
    return b"\x21\xf9\x04" + bytes([1, 0, 0, transparent]) + b"\x00"


def palette(n):
    return [((i * 53) % 256, (i * 101 + 17) % 256, (i * 197 + 41) % 256) for i in range(n)]


def indices(w, h, levels):
    return [sample(x, y, 0, levels) for y in range(h) for x in range(w)]


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


def make_gifs():
    write("gif87-5x3.gif", gif(5, 3, palette(4), [gif_image(5, 3, indices(5, 3, 4), 2)], version=b"GIF87a"))
    write("gif-3x4-pad.gif", gif(3, 4, palette(8), [gif_image(3, 4, indices(3, 4, 8), 3)]))
    write("gif-interlaced-7x13.gif",
          gif(7, 13, palette(16), [gif_image(7, 13, indices(7, 13, 16), 4, interlaced=True)]))
    for h in (1, 2, 4, 5):
        write("gif-interlaced-3x%d.gif" % h,
              gif(3, h, palette(4), [gif_image(3, h, indices(3, h, 4), 2, interlaced=True)]))
    write("gif-no-global-table.gif", gif(6, 2, None, [gif_image(6, 2, indices(6, 2, 256), 8)]))
    write("gif-transparent.gif",
          gif(4, 4, palette(4), [gif_image(4, 4, indices(4, 4, 4), 2)], extensions_before=graphic_control(2)))
    # Two frames; the transparency is given only after the first one.
    second = gif_image(4, 4, [3] * 16, 2)
    write("gif-animated.gif", gif(4, 4, palette(4), [gif_image(4, 4, indices(4, 4, 4), 2), graphic_control(1),
                                                      second, second]))
    write("gif-local-table.gif",
          gif(4, 3, palette(4), [gif_image(4, 3, indices(4, 3, 4), 2, local_table=palette(4)[::-1])]))
    # 256 colours of noise fill the code table long before the image ends, and the encoder goes on
    # without a clear code.
    noise = []
    v = 1
    for _ in range(80 * 80):
        v = (v * 1103515245 + 12345) & 0x7FFFFFFF
        noise.append((v >> 16) % 251)
    write("gif-table-full.gif", gif(80, 80, palette(256), [gif_image(80, 80, noise, 8, clear_when_full=False)]))
    write("gif-noise-cleared.gif", gif(80, 80, palette(256), [gif_image(80, 80, noise, 8)]))


# ---------------------------------------------------------------- PNG

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out = bytearray()
    acc = 0
    n = 0
    for s in samples:
        acc = (acc << depth) | s
        n += depth
        if n == 8:
            out.append(acc)
            acc = 0
            n = 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, prev, bpp):
    out = bytearray()
    for i, v in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i] if prev is not None else 0
        c = prev[i - bpp] if prev is not None and i >= bpp else 0
        pred = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
        out.append((v - pred) & 0xFF)
    return bytes([kind]) + bytes(out)


ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def png(w, h, depth, color_type, pixels, interlaced=False, filters=(0, 1, 2, 3, 4), extra_before=b"",
        extra_after_plte=b"", plte=None, idat_split=3):
    """pixels(x, y) gives the samples of one pixel as a list."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
    bpp = max(1, depth * channels // 8)
    raw = bytearray()
    passes = ADAM7 if interlaced else ((0, 0, 1, 1),)
    n = 0
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, w, dx))
        ys = list(range(y0, h, dy))
        if not xs or not ys:
            continue
        prev = None
        for y in ys:
            row = pack_row([s for x in xs for s in pixels(x, y)], depth)
            raw += filter_row(filters[n % len(filters)], row, prev, bpp)
            n += 1
            prev = row
    ihdr = struct.pack(">IIBBBBB", w, h, depth, color_type, 0, 0, 1 if interlaced else 0)
    body = zlib.compress(bytes(raw), 9)
    step = max(1, len(body) // idat_split + 1)
    idats = b"".join(chunk(b"IDAT", body[i:i + step]) for i in range(0, len(body), step))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra_before
            + (chunk(b"PLTE", b"".join(bytes(c) for c in plte)) if plte else b"") + extra_after_plte
            + idats + chunk(b"IEND", b""))


def png_samples(levels, channels):
    return lambda x, y: [sample(x, y, c, levels) for c in range(channels)]


def make_pngs():
    write("png-rgb8.png", png(13, 9, 8, 2, png_samples(256, 3)))
    write("png-rgb8-adam7.png", png(13, 9, 8, 2, png_samples(256, 3), interlaced=True))
    write("png-rgba8-adam7.png", png(11, 10, 8, 6, png_samples(256, 4), interlaced=True))
    write("png-rgb16.png", png(5, 4, 16, 2, png_samples(65536, 3)))
    write("png-grey8.png", png(9, 5, 8, 0, png_samples(256, 1)))
    for depth in (1, 2, 4):
        write("png-grey%d.png" % depth, png(11, 3, depth, 0, png_samples(1 << depth, 1)))
        write("png-pal%d-adam7.png" % depth,
              png(10, 9, depth, 3, png_samples(1 << depth, 1), interlaced=True, plte=palette(1 << depth)))
    write("png-grey16.png", png(4, 3, 16, 0, png_samples(65536, 1)))
    write("png-greyalpha8.png", png(6, 4, 8, 4, png_samples(256, 2)))
    write("png-pal8.png", png(7, 6, 8, 3, png_samples(200, 1), plte=palette(200)))
    # The first three entries get alpha bytes; the rest of the palette stays opaque.
    write("png-pal4-trns.png", png(6, 3, 4, 3, png_samples(16, 1), plte=palette(16),
                                   extra_after_plte=chunk(b"tRNS", bytes([0, 128, 255]))))
    write("png-grey8-key.png", png(9, 5, 8, 0, png_samples(256, 1), extra_after_plte=chunk(b"tRNS", b"\x00\x0b")))
    write("png-rgb8-key.png", png(9, 5, 8, 2, png_samples(256, 3),
                                  extra_after_plte=chunk(b"tRNS", struct.pack(">HHH", 15, 22, 29))))
    write("png-gamma-before-plte.png", png(4, 2, 8, 3, png_samples(4, 1), plte=palette(4),
                                           extra_before=chunk(b"gAMA", struct.pack(">I", 45455)) +
                                           chunk(b"teXt", b"lower-case ancillary")))


make_gifs()
make_pngs()
