#!/usr/bin/env python3
"""Writes rounding_golden.txt: Round and Truncate calls with the results that
Python's exact decimal arithmetic gives, one case a line:

    expression|expected

expected is the exact value as text, or E and a status (21035 for a step
below 0.0001 or more than four places, 21025 for a result of more than 18
digits). The boundary cases come first (steps and places of 0, 1, 2 and 4,
18-digit values, values a hair below and above a step), then random cases.
Run it again after changing the cases; the output is the same for the same
seed.
"""
import decimal
import os
import random

decimal.getcontext().prec = 200
D = decimal.Decimal
rng = random.Random(2026)
MAX_DIGITS = 18


def fits(value):
    """Whether the exact value has at most 18 digits as a decimal text holds
    them: the integer digits without leading zeros and every decimal after
    the point up to the last nonzero one."""
    if value == 0:
        return True
    sign, digits, exp = value.normalize().as_tuple()
    if exp >= 0:
        return len(digits) + exp <= MAX_DIGITS
    return max(len(digits) + exp, 0) + -exp <= MAX_DIGITS


def text(value):
    if value == 0:
        return "0"
    s = format(value.normalize(), "f")
    return s


def truncate(v, places):
    if abs(places) > 4:
        return "E21035"
    if places >= 0:
        r = v.quantize(D(1).scaleb(-places), rounding=decimal.ROUND_DOWN)
    else:
        p = D(10) ** -places
        r = (v / p).to_integral_value(rounding=decimal.ROUND_DOWN) * p
    return text(r) if fits(r) else "E21025"


def round_to(v, step):
    s = abs(step)
    if s < D("0.0001"):
        return "E21035"
    a = abs(v)
    q = (a / s).to_integral_value(rounding=decimal.ROUND_FLOOR)
    r = q * s
    if a - r >= s / 2:
        r += s
    if v < 0:
        r = -r
    return text(r) if fits(r) else "E21025"


def literal(v):
    """The expression text of a value: an integer constant when it is whole
    and fits 32 bits, else a decimal constant with at least one decimal."""
    neg = v < 0
    a = abs(v)
    if a == a.to_integral_value() and a <= 2147483647 and "." not in str(v):
        body = str(int(a))
    else:
        body = format(a, "f")
        if "." not in body:
            body += ".0"
    return ("-" if neg else "") + body


def places_literal(p):
    return str(p) if p >= 0 else "-%d" % -p


cases = []


def add_trunc(value_text, places):
    v = D(value_text)
    cases.append("Truncate(%s, %s)|%s" % (value_text, places_literal(places), truncate(v, places)))


def add_round(value_text, step_text):
    v, s = D(value_text), D(step_text)
    cases.append("Round(%s, %s)|%s" % (value_text, step_text, round_to(v, s)))


# ---------------------------------------------------------------- boundaries
# Values a hair below and above a whole step, at 0, 1, 2 and 4 places, and
# 18-digit values whose doubles lie on the far side of the step.
hair = ["99999999.999", "512257697.6187", "0.999999999999999999", "1.99999999999999999",
        "99999999999999.9999", "999999999999999.999", "0.000000000000000001", "1.00000000000000001",
        "12345678.99999999", "2.675", "1.15", "8.2", "0.29", "4.35", "1.005",
        "123456789012345678.", "999999999999999999.", "0.123456789012345678"]
for h in hair:
    h = h.rstrip(".") if h.endswith(".") else h
    for p in (0, 1, 2, 4, -1, -2, -4):
        add_trunc(h, p)
        add_trunc("-" + h, p)
for p in (5, -5, 18):
    add_trunc("1.5", p)

steps = ["1", "0.01", "0.1", "0.0001", "0.5", "0.05", "0.25", "5", "100", "0.00009999", "0.0000999999999999"]
near = ["2.345", "2.3449999999999999", "2.3450000000000001", "1.005", "1.0049999999999999", "0.125",
        "0.12499999999999999", "99999999.995", "99999999.994999999", "999999999999999.5",
        "999999999999999999", "0.000049999999", "0.00005", "17", "18", "2.5", "-2.5", "-0.5"]
for v in near:
    for s in steps:
        add_round(v, s)

# ---------------------------------------------------------------- random cases


def random_decimal(max_int=MAX_DIGITS, max_frac=MAX_DIGITS):
    while True:
        ni = rng.randint(0, max_int)
        nf = rng.randint(1, max_frac)
        if ni + nf > MAX_DIGITS:
            continue
        ip = "".join(rng.choice("0123456789") for _ in range(ni)).lstrip("0") or "0"
        fp = "".join(rng.choice("0123456789") for _ in range(nf))
        # Runs of 9s and 0s at the end sit next to a step.
        if rng.random() < 0.3:
            k = rng.randint(1, nf)
            fp = fp[: nf - k] + rng.choice("90") * k
        s = ip + "." + fp
        if rng.random() < 0.4:
            s = "-" + s
        return s


def random_int():
    v = rng.choice([rng.randint(0, 9), rng.randint(0, 99999), rng.randint(0, 2147483647)])
    return ("-" if rng.random() < 0.3 else "") + str(v)


def random_step():
    kind = rng.random()
    if kind < 0.3:
        return str(rng.randint(1, 1000))
    if kind < 0.9:
        return random_decimal(max_int=3, max_frac=6).lstrip("-")
    return "0.0000" + str(rng.randint(1, 99))  # below 0.0001


for _ in range(1500):
    v = random_decimal() if rng.random() < 0.8 else random_int()
    add_trunc(v, rng.randint(-4, 4))
for _ in range(1500):
    v = random_decimal() if rng.random() < 0.8 else random_int()
    add_round(v, random_step())

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "rounding_golden.txt"), "w") as out:
    out.write("# Generated by gen_rounding_golden.py: expression|expected\n")
    for c in cases:
        out.write(c + "\n")
