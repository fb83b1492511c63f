#!/usr/bin/python3
"""Prints "FILE NUM GEN" for every object of the given PDFs that holds a pattern or a shading
dictionary (directly or inside its direct entries), as `qpdf --json` enumerates them."""
import json
import subprocess
import sys


def holds_pattern(value, depth=0):
    if depth > 20:
        return False
    if isinstance(value, dict):
        if "/PatternType" in value or "/ShadingType" in value:
            return True
        return any(holds_pattern(v, depth + 1) for v in value.values())
    if isinstance(value, list):
        return any(holds_pattern(v, depth + 1) for v in value)
    return False


for path in sys.argv[1:]:
    try:
        out = subprocess.run(["qpdf", "--json", "--json-key=qpdf", path], capture_output=True,
                             timeout=120).stdout
        objects = json.loads(out)["qpdf"][1]
    except Exception:  # an unreadable file is counted by the test as unopened
        print(f"{path} -1 -1")
        continue
    for key, entry in objects.items():
        if not key.startswith("obj:"):
            continue
        value = entry.get("stream", {}).get("dict") if "stream" in entry else entry.get("value")
        if holds_pattern(value):
            num, gen = key[4:].split()[:2]
            print(f"{path} {num} {gen}")
