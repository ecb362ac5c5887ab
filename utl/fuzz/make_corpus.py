#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/: a few
small inputs each that reach the main paths (the layout of an input is the
one its target reads: settings bytes first, then the text or file). Run it
again after changing a target's input layout; libFuzzer grows its own corpus
from these elsewhere (tools/fuzz)."""
import os
import struct
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))


def write(target, name, data):
    d = os.path.join(here, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- expressions
# flags: 1 NULL columns, 2 aggregate callback, 4 date callback, 8 case-insensitive LIKE
expressions = [
    (0, "a + 1 * 2 - n / 3"),
    (0, "((1 + 2) * 3) ** 2 / 4 % 5"),
    (6, "IF (a > 1) THEN 'x' ELSEIF (l) THEN s ELSE 'z' ENDIF"),
    (2, "Sum(a) + Count(n) * Max(big)"),
    (4, "Day('1/2/94') + Month(d) + Year(ts) - Hour(t)"),
    (0, "Round(2.345, 0.01) + Truncate(big, 2) - Round(n, 0.5)"),
    (1, "d - 1 < ts AND NOT (a <> 1) OR t >= '10:00:00'"),
    (8, "s LIKE 'a*c?' AND s SOUNDEX 'abc'"),
    (0, "Left(s, 3) + Mid(s, 2, 2) + Right(e, 1) + Str(n) + Space(2)"),
    (0, "Concat('a', s, e) + ConcatWithSep(s, '-', 'x') + Replace(s, 2, 1, 'yy')"),
    (0, "Val('12.5') * Real('-0.25') + Integer(' 42x') + Abs(-7) + Exp(1) + LogTen(100)"),
    (0, "--+-a + NOT NOT l"),
    (0, "DayName(d) + MonthName(ts) + QtrStr('Q', d) + WeekOfYear(d) + DayOfWeek(ts)"),
    (0, "Interval(a, 5) + Repeat('ab', 3) + UpperCase(s) + WordCap(s) + Trim(s)"),
    (0, "1.5e3 + 'unterminated"),
]
for i, (flags, text) in enumerate(expressions):
    write("fuzz_expression", "seed%02d" % i, bytes([flags]) + text.encode())

# ---------------------------------------------------------------- text readers
TYPES = {"CHAR": 0, "VARCHAR": 1, "NUMERIC": 2, "DECIMAL": 3, "INTEGER": 4, "DATE": 5, "TIME": 6,
         "TIMESTAMP": 7, "BIT": 8, "DOUBLE": 9, "LONGVARCHAR": 10, "SMALLINT": 11}


def text_input(sep, quote, with_options, piece, columns, body):
    """The reader takes options when the first byte is odd (so the separator
    given with options is an odd byte)."""
    head = bytes([(sep | 1) if with_options else 0, quote, piece - 1, len(columns) - 1])
    for t, w, s in columns:
        head += bytes([TYPES[t], w, s])
    return head + body


cdf = [
    (text_input(0, 0, False, 7, [("CHAR", 10, 0), ("NUMERIC", 8, 2), ("DATE", 10, 0)],
                b'abc,12.50,1996-03-07\r\n"x,y",-3,\r\n\r\nlast,1,2000-01-01')),
    (text_input(ord(";") | 1, ord("'"), True, 3, [("CHAR", 20, 0), ("VARCHAR", 20, 0), ("BIT", 1, 0)],
                b"'it''s';plain;T\n'multi\nline';x;F\n;;\n")),
    (text_input(0, 0, False, 100, [("CHAR", 5, 0)], b"a" * 300 + b"\r\nshort\r\n\x1a")),
]
for i, data in enumerate(cdf):
    write("fuzz_cdf_reader", "seed%02d" % i, data)

sdf = [
    text_input(0, 0, False, 4, [("CHAR", 5, 0), ("NUMERIC", 8, 2), ("DATE", 8, 0), ("BIT", 1, 0)],
               b"abc      12.5019960307T\r\n     -3.00        F\r\nshort\r\n"),
    text_input(0, 0, False, 2, [("CHAR", 3, 0), ("CHAR", 3, 0)], b"abcdefghij\r\nab\n\r\n   xyz\r\n"),
]
for i, data in enumerate(sdf):
    write("fuzz_sdf_reader", "seed%02d" % i, data)

# ---------------------------------------------------------------- dBASE
with tempfile.TemporaryDirectory() as tmp:
    table, memo = os.path.join(tmp, "x.dbf"), os.path.join(tmp, "x.dbt")
    subprocess.check_call([sys.executable, os.path.join(root, "utl/files/tests/impexp/write_dbase3.py"), table, memo])
    dbf = open(table, "rb").read()
    dbt = open(memo, "rb").read()
write("fuzz_dbf_reader", "seed00", bytes([0, 0, 50]) + struct.pack("<H", len(dbf)) + dbf + dbt)

fields = [(b"NAME", b"C", 6, 0), (b"PRICE", b"N", 8, 2), (b"DAY", b"D", 8, 0), (b"OK", b"L", 1, 0)]
recs = [b" pen     12.5019960307T", b"*ink      -3.00        F"]
hdr = struct.pack("<B3BIHH20x", 3, 96, 3, 7, len(recs), 32 + 32 * len(fields) + 1, 24)
for n, t, l, d in fields:
    hdr += n.ljust(11, b"\0") + t + b"\0" * 4 + bytes([l, d]) + b"\0" * 14
plain = hdr + b"\r" + b"".join(recs) + b"\x1a"
write("fuzz_dbf_reader", "seed01", bytes([0, 0, 9]) + struct.pack("<H", len(plain)) + plain)

# ---------------------------------------------------------------- worksheet
def rec(op, data):
    return struct.pack("<HH", op, len(data)) + data


wk1 = rec(0, struct.pack("<H", 0x0404)) + rec(15, b"\xff\0\0\0\0'NAME\0") + \
    rec(14, b"\x82\0\0\1\0" + struct.pack("<d", 1.5)) + rec(1, b"")
write("fuzz_wk1_reader", "seed00", bytes([0, 0, 9]) + wk1)

# ---------------------------------------------------------------- writers and sort
# The writers read format, options, piece, columns and values from any bytes.
for i, seed in enumerate([bytes(range(256)), bytes(range(255, -1, -1)) * 2, b"\x00\x01\x02\x03" * 64,
                          b"\x01\x00\x00\x05\x02\x01\x05\x00" + b"hello, \"world\"\r\n" * 8,
                          b"\x02\x03\x00\x10\x02\x02\x02\x30" + b"0123456789" * 20]):
    write("fuzz_writers", "seed%02d" % i, seed)

# The sort reads mode (bit 0 variable length, bit 1 long records), record
# length, memory percent, record count (16 bits), write piece, then the bytes
# the records are made of.
for i, seed in enumerate([b"\x00\x03\x64\x10\x00\x07keys",
                          b"\x01\x00\x05\x00\x10\x20variable length records",
                          b"\x02\x3f\x00\x70\x17\xc8" + bytes(range(64)),
                          b"\x00\x00\x64\x00\x00\x01"]):
    write("fuzz_sort", "seed%02d" % i, seed)
