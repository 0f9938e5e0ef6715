#!/usr/bin/env python3
"""Usage: binaries_carry_face.py <face file> <binary>...

Checks that every built binary holds the embedded typeface's bytes whole, so its window draws in
that face."""

import sys


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], "rb") as face_file:
        face = face_file.read()
    if len(face) < 1024:
        print(f"FAILED: {sys.argv[1]} holds {len(face)} bytes, no typeface")
        return 1
    failed = 0
    for binary in sys.argv[2:]:
        with open(binary, "rb") as built:
            carries = face in built.read()
        print(f"{'ok' if carries else 'FAILED'}: {binary} {'carries' if carries else 'lacks'} {sys.argv[1]}")
        failed += not carries
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
