#!/usr/bin/python3
# Reads a DXF file in ezdxf's recover mode and prints how many entities of each type its model
# space holds, one "TYPE count" a line, sorted, then "INSERT without block n": the block
# insertions the reader dropped because the file defines no blocks (the receiving drawing is
# expected to hold them). Exit 1 when the file cannot be read at all.
import sys
from collections import Counter

from ezdxf import recover

try:
    doc, auditor = recover.readfile(sys.argv[1])
except Exception as error:  # a file recover mode gives up on
    print(f"fatal: {error}", file=sys.stderr)
    sys.exit(1)
for error in auditor.errors:
    print(f"error: {error.message}", file=sys.stderr)
counts = Counter(entity.dxftype() for entity in doc.modelspace())
for name in sorted(counts):
    print(name, counts[name])
dropped = sum(1 for fix in auditor.fixes
              if fix.message.startswith("Deleted entity INSERT") and "BLOCK" in fix.message)
print("INSERT without block", dropped)
