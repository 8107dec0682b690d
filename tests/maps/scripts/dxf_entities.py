#!/usr/bin/python3
# Reads a DXF file in ezdxf's recover mode and prints how many entities of each type its model
# space holds, one "TYPE count" a line, sorted. Exit 1 when the file cannot be read at all.
import sys
from collections import Counter

from ezdxf import recover

try:
    doc, auditor = recover.readfile(sys.argv[1])
except Exception as error:  # a file recover mode gives up on
    print(f"fatal: {error}", file=sys.stderr)
    sys.exit(1)
for error in auditor.errors:
    print(f"fixed: {error.message}", file=sys.stderr)
counts = Counter(entity.dxftype() for entity in doc.modelspace())
for name in sorted(counts):
    print(name, counts[name])
