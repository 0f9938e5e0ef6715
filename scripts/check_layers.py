#!/usr/bin/env python3
"""Checks the layering the build declares.

Usage: check_layers.py <source folder> <layer table>

The layer table is written by the configure (vorn_library in CMakeLists.txt): one library a line,
lowest first, "<target> <CORE|WINDOW> <folders,...> [<dependencies,...>]". The check fails when
- a source file includes a header of the program's own that belongs to a library its own library
  neither is nor depends on (directly or through others), which also catches a folder including
  one above it;
- a file of the headless core, or a test of the core, includes JUCE's GUI modules
  (juce_gui_basics, juce_gui_extra, or juce_audio_utils, juce_opengl and JuceHeader.h, which
  pull them in) or a header of the window;
- a source file sits in a sub-folder of a library's folder that no library declares, where no
  build would compile it and no check would see it.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".inl")
GUI_MODULES = ("juce_gui_basics", "juce_gui_extra", "juce_audio_utils", "juce_opengl")
# The host program of the hosting tests loads the built plug-ins as a host would: not a test of
# the core, it builds JUCE's GUI itself.
HOST_PROGRAMS = (os.path.join("tests", "hosting"),)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Library:
    def __init__(self, name, kind, folders, deps):
        self.name = name
        self.kind = kind
        self.folders = folders
        self.deps = deps
        self.reach = {name}


def read_table(path):
    libraries = {}
    order = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            name, kind, folders = fields[0], fields[1], fields[2].split(",")
            deps = [d for d in fields[3].split(",") if d] if len(fields) > 3 else []
            library = Library(name, kind, folders, deps)
            for dep in deps:
                if dep not in libraries:
                    raise SystemExit(f"layer table: {name} depends on {dep}, which comes later or not at all")
                library.reach |= libraries[dep].reach
            libraries[name] = library
            order.append(library)
    return libraries, order


def is_gui_header(header):
    first = header.split("/")[0]
    return first in GUI_MODULES or os.path.basename(header) == "JuceHeader.h"


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    root = os.path.abspath(sys.argv[1])
    libraries, order = read_table(sys.argv[2])
    owner_of = {folder: library for library in order for folder in library.folders}

    def owner(relative_file):
        return owner_of.get(os.path.dirname(relative_file))

    def resolve(header, bases):
        """The header's path relative to root when it is one of the program's files, else None."""
        for base in bases:
            candidate = os.path.normpath(os.path.join(base, header))
            if os.path.isfile(os.path.join(root, candidate)):
                return candidate
        return None

    faults = []
    checked = 0

    # The program's own files, folder by folder, and any sub-folder no library declares.
    for library in order:
        for folder in library.folders:
            full = os.path.join(root, folder)
            if not os.path.isdir(full):
                continue
            for directory, subdirectories, files in os.walk(full):
                relative_dir = os.path.relpath(directory, root)
                subdirectories.sort()
                for name in sorted(files):
                    if not name.endswith(SOURCE_SUFFIXES):
                        continue
                    relative = os.path.join(relative_dir, name)
                    mine = owner_of.get(relative_dir)
                    if mine is None:
                        faults.append(f"{relative}: its folder {relative_dir} belongs to no library")
                        continue
                    if mine is not library:
                        continue  # a sub-folder of its own, walked with its library
                    checked += 1
                    for number, kind, header in includes(os.path.join(root, relative)):
                        where = f"{relative}:{number}"
                        if library.kind == "CORE" and is_gui_header(header):
                            faults.append(f"{where}: {library.name} is headless but includes <{header}>")
                            continue
                        if kind != '"':
                            continue
                        found = resolve(header, ["", relative_dir])
                        theirs = owner(found) if found else None
                        if theirs is not None and theirs.name not in library.reach:
                            faults.append(f"{where}: {library.name} includes {found} of {theirs.name}, "
                                          "which it does not depend on")

    # The core's tests: every folder of tests/ but those of window folders.
    tests_root = os.path.join(root, "tests")
    for directory, subdirectories, files in os.walk(tests_root):
        subdirectories.sort()
        relative_dir = os.path.relpath(directory, root)
        tested = owner_of.get(os.path.relpath(directory, tests_root))
        if (tested is not None and tested.kind == "WINDOW") or relative_dir.startswith(HOST_PROGRAMS):
            continue
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            relative = os.path.join(relative_dir, name)
            checked += 1
            for number, kind, header in includes(os.path.join(root, relative)):
                where = f"{relative}:{number}"
                if is_gui_header(header):
                    faults.append(f"{where}: a test of the core includes <{header}>")
                    continue
                if kind != '"':
                    continue
                found = resolve(header, [relative_dir, "tests", ""])
                theirs = owner(found) if found else None
                if theirs is not None and theirs.kind == "WINDOW":
                    faults.append(f"{where}: a test of the core includes {found} of the window library {theirs.name}")

    if faults:
        print("The layers are broken:")
        for fault in faults:
            print("  " + fault)
        return 1

    for library in order:
        print(f"{library.name} ({library.kind.lower()}): {', '.join(library.folders)}"
              + (f", on {', '.join(library.deps)}" if library.deps else ""))
    print(f"{checked} files checked: every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
