#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An exact reference for the regulation's conversion, written apart from the
C++ core and sharing none of its code or data: Python's exact fractions (no
step rounds, however long the quotient), read from decimal text, then one
rounding half away from zero to the target's sub-unit.

Reads lines "AMOUNT FROM TO EURO_DECIMALS" (EURO_DECIMALS -1 keeps the euro
value between two currencies exact) and writes one result a line, with every
decimal of the sub-unit and "." as the decimal separator.
"""
import math
import sys
from decimal import Decimal
from fractions import Fraction

# Units per euro as the Council fixed them; sub-unit decimals (ISO 4217).
RATES = {
    "EUR": ("1", 2),
    "BEF": ("40.3399", 0), "DEM": ("1.95583", 2), "ESP": ("166.386", 0),
    "FRF": ("6.55957", 2), "IEP": ("0.787564", 2), "ITL": ("1936.27", 0),
    "LUF": ("40.3399", 0), "NLG": ("2.20371", 2), "ATS": ("13.7603", 2),
    "PTE": ("200.482", 0), "FIM": ("5.94573", 2), "GRD": ("340.750", 0),
    "SIT": ("239.640", 2), "CYP": ("0.585274", 2), "MTL": ("0.429300", 2),
    "SKK": ("30.1260", 2), "EEK": ("15.6466", 2), "LVL": ("0.702804", 2),
    "LTL": ("3.45280", 2), "HRK": ("7.53450", 2), "BGN": ("1.95583", 2),
}


def rounded(value, decimals):
    """value rounded to `decimals` decimals, a half away from zero."""
    scaled = abs(value) * 10**decimals
    units = math.floor(scaled + Fraction(1, 2))
    return Fraction(-units if value < 0 else units, 10**decimals)


def text(value, decimals):
    units = value * 10**decimals
    assert units.denominator == 1
    quantum = Decimal(1).scaleb(-decimals)
    return f"{(Decimal(int(units)) * quantum).quantize(quantum):f}"


def convert(amount, source, target, euro_decimals):
    source_rate = Fraction(RATES[source][0])
    target_rate, decimals = Fraction(RATES[target][0]), RATES[target][1]
    euros = Fraction(amount) / source_rate
    if source != "EUR" and target != "EUR" and euro_decimals >= 0:
        euros = rounded(euros, euro_decimals)
    return text(rounded(euros * target_rate, decimals), decimals)


def main():
    for line in sys.stdin:
        amount, source, target, euro_decimals = line.split()
        print(convert(amount, source, target, int(euro_decimals)))


if __name__ == "__main__":
    main()
