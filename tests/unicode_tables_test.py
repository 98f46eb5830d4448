#!/usr/bin/env python3
"""Fails when src/unicode_tables.h is not what tools/unicode_tables.py writes from the Unicode
data files; skipped (status 77) where those files are not installed.

    unicode_tables_test.py SCRIPT HEADER DATA_DIR"""

import difflib
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77


def main():
    script, committed, data = (Path(a) for a in sys.argv[1:4])
    if not (data / "DerivedCoreProperties.txt").is_file():
        print(f"skipped: no Unicode data files in {data} (Debian: apt-get install unicode-data)")
        return SKIPPED
    with tempfile.TemporaryDirectory() as directory:
        written = Path(directory) / "unicode_tables.h"
        subprocess.run([sys.executable, str(script), "--data", str(data), "--output", str(written)],
                       check=True)
        fresh = written.read_text(encoding="utf-8")
    held = committed.read_text(encoding="utf-8")
    if fresh == held:
        return 0
    sys.stdout.writelines(difflib.unified_diff(held.splitlines(keepends=True),
                                               fresh.splitlines(keepends=True),
                                               str(committed), "written from " + str(data)))
    print(f"\n{committed} is not what {script.name} writes: run it again and commit the header"
          " (and, for another Unicode version, the manual's version with it)")
    return 1


if __name__ == "__main__":
    sys.exit(main())
