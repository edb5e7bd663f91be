#!/usr/bin/env python3
"""Writes system/templates/newsticker.swt, the template movie of the shipped news ticker.

The movie is a template (tag 51) whose frame scripts hold the placeholders {message}, {speed},
{width} and {height}: the generator fills them from the effect data. A text field bound to the
variable "message" (device font) sits in the clip "ticker", which frame 2 moves to the left and
frame 3 loops; the empty clips "moviearea" and "variableholder" take what the generator adds.
"""
import struct
import sys


def u8(v): return struct.pack('<B', v)
def u16(v): return struct.pack('<H', v)
def s16(v): return struct.pack('<h', v)
def strz(s): return s.encode('latin-1') + b'\0'


def tag(code, body):
    if len(body) < 0x3F:
        return u16((code << 6) | len(body)) + body
    return u16((code << 6) | 0x3F) + struct.pack('<I', len(body)) + body


def rect(xmin, xmax, ymin, ymax):
    nbits = max(v.bit_length() + 1 for v in (xmin, xmax, ymin, ymax))
    bits = format(nbits, '05b') + ''.join(format(v & ((1 << nbits) - 1), '0%db' % nbits) for v in (xmin, xmax, ymin, ymax))
    bits += '0' * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def place(cid, depth, name, x=0, y=0):
    # PlaceObject2 with character, matrix and name; a translate-only matrix.
    if x or y:
        n = max(x.bit_length(), y.bit_length()) + 1
        bits = '00' + format(n, '05b') + format(x & ((1 << n) - 1), '0%db' % n) + format(y & ((1 << n) - 1), '0%db' % n)
        bits += '0' * (-len(bits) % 8)
        matrix = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    else:
        matrix = b'\0'
    return tag(26, u8(0x26) + u16(depth) + u16(cid) + matrix + strz(name))


def push(*values):
    body = b''
    for v in values:
        body += (b'\x07' + struct.pack('<i', v)) if isinstance(v, int) else (b'\x00' + strz(v))
    return b'\x96' + u16(len(body)) + body


GET, SET, SUBTRACT, LESS2, NOT, SETPROPERTY, PLAY, END = b'\x1c', b'\x1d', b'\x0b', b'\x48', b'\x12', b'\x23', b'\x06', b'\x00'


def doaction(code):
    return tag(12, code + END)


# Frame 1: the effect's values as movie variables (with the effect data, which is how a generated
# movie is opened again); the ticker starts at the right edge.
frame1 = (push('parameterstorage', '{parameterstorage}') + SET + push('message', '{message}') + SET + push('speed', '{speed}') + SET +
          push('width', '{width}') + SET + push('x', 'width') + GET + SET)
# Frame 2: x = x - speed; when x < -(the field's width) it starts again at the right edge.
wrap = push('x', 'width') + GET + SET
frame2 = (push('x', 'x') + GET + push('speed') + GET + SUBTRACT + SET +
          push('x') + GET + push(-4000) + LESS2 + NOT +
          b'\x9d' + u16(2) + s16(len(wrap)) + wrap +
          push('ticker', 0, 'x') + GET + SETPROPERTY)
# Frame 3: back to frame 2.
frame3 = b'\x81' + u16(2) + u16(1) + PLAY

font = tag(48, u16(2) + u8(0x04) + u8(0) + u8(len(b'_sans')) + b'_sans' + u16(0) + u16(2))
edittext = tag(37, u16(1) + rect(0, 80000, 0, 600) + u8(0x0D) + u8(0x10) + u16(2) + u16(360) +
               bytes([0xFF, 0xFF, 0xFF, 0xFF]) + strz('message'))
tickerclip = tag(39, u16(3) + u16(1) + place(1, 1, 'message', 0, 400) + tag(1, b'') + tag(0, b''))
emptyclip = lambda cid: tag(39, u16(cid) + u16(1) + tag(1, b'') + tag(0, b''))

tags = (tag(9, bytes([0, 0, 0x33])) + tag(51, b'') + font + edittext + tickerclip + emptyclip(4) + emptyclip(5) +
        place(3, 1, 'ticker') + place(4, 2, 'moviearea') + place(5, 3, 'variableholder') +
        doaction(frame1) + tag(1, b'') + doaction(frame2) + tag(1, b'') + doaction(frame3) + tag(1, b'') + tag(0, b''))
body = rect(0, 550 * 20, 0, 100 * 20) + u16(24 << 8) + u16(3) + tags
movie = b'FWS' + u8(6) + struct.pack('<I', 8 + len(body)) + body
open(sys.argv[1] if len(sys.argv) > 1 else 'newsticker.swt', 'wb').write(movie)
