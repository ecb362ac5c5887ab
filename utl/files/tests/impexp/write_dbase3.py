#!/usr/bin/env python3
"""Writes a dBASE III table with a memo file, byte by byte from the public
layout, as another program would:

    write_dbase3.py TABLE MEMO

TABLE gets version 0x83 (table with memo), three fields NAME C(10), QTY N(5)
and NOTE M(10), and three records; MEMO holds their memos in 512-byte blocks
(block 0: the next free block; each memo ends with two Ctrl-Z). The second
memo is longer than a block; the third record has no memo (blank field).
"""
import struct
import sys

BLOCK = 512
records = [("pen", 12, "first memo"), ("ink", 3, "x" * 700 + " end"), ("pad", 0, None)]
fields = [(b"NAME", b"C", 10, 0), (b"QTY", b"N", 5, 0), (b"NOTE", b"M", 10, 0)]

memo = bytearray(BLOCK)
numbers = []
for _, _, text in records:
    if text is None:
        numbers.append(None)
        continue
    numbers.append(len(memo) // BLOCK)
    body = text.encode("ascii") + b"\x1a\x1a"
    body += b"\0" * (-len(body) % BLOCK)
    memo += body
memo[0:4] = struct.pack("<I", len(memo) // BLOCK)

record_length = 1 + sum(f[2] for f in fields)
header_length = 32 + 32 * len(fields) + 1
out = bytearray()
out += struct.pack("<B3BIHH20x", 0x83, 126, 12, 27, len(records), header_length, record_length)
for name, kind, length, decimals in fields:
    out += name.ljust(11, b"\0") + kind + b"\0" * 4 + bytes([length, decimals]) + b"\0" * 14
out += b"\r"
for (name, qty, _), number in zip(records, numbers):
    out += b" " + name.encode().ljust(10) + str(qty).encode().rjust(5)
    out += (str(number).encode().rjust(10) if number is not None else b" " * 10)
out += b"\x1a"

with open(sys.argv[1], "wb") as f:
    f.write(out)
with open(sys.argv[2], "wb") as f:
    f.write(memo)
