#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when src/numtext/pow10_tables.h is not what its generator writes.

The header in the tree has been through clang-format, which only moves
blanks, so both texts are compared with every run of blanks made one space.

Usage: check_pow10_tables.py <generator> <header>
"""

import difflib
import re
import subprocess
import sys


def normalised(text):
    return [re.sub(r"[ \t]+", " ", line).strip() for line in text.splitlines()]


def main():
    generator, header = sys.argv[1], sys.argv[2]
    generated = subprocess.run([sys.executable, generator], check=True,
                               capture_output=True, text=True).stdout
    with open(header, encoding="utf-8") as stored:
        kept = stored.read()
    diff = list(difflib.unified_diff(normalised(kept), normalised(generated),
                                     header, "generated", lineterm="", n=1))
    if diff:
        print("\n".join(diff[:40]))
        print("%s differs from the output of %s: run it again and clang-format the result"
              % (header, generator))
        return 1
    print("%s matches its generator" % header)
    return 0


if __name__ == "__main__":
    sys.exit(main())
