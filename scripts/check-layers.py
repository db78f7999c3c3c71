#!/usr/bin/env python3
"""Fails when a source file includes across a floor it may not use.

Every quoted include in the source folders is resolved to a file of the tree
and checked against the table below; a Qt-free part includes no <Q...> header.
tests/ and bench/ may use anything. A violation is reported as file:line with
the rule it breaks.

With --list-qt-free it prints the source files of the Qt-free parts instead
(scripts/check-tidy.sh runs clang-tidy over them).
"""
import fnmatch
import os
import re
import sys

# The floors. Each part holds the files its patterns match; a file belongs to the
# first part that matches it, so a folder's named files come before its "folder/*".
# A part may always include its own files.
#   part              files                                     Qt     may include
LAYERS = [
    ("engine",         ["engine/*"],                             False, []),
    ("artwork",        ["artwork/*"],                            False, ["engine"]),
    ("imager widget",  ["imager/imager.*",
                        "imager/bitmap_image.*"],                True,  ["imager core", "engine"]),
    ("imager core",    ["imager/*"],                             False, ["engine"]),
    ("codecs",         ["codecs/*"],                             False, ["engine"]),
    ("platform",       ["platform/*"],                           True,  []),
    ("widgets",        ["widgets/*"],                            True,  ["platform", "imager widget", "imager core",
                                                                         "artwork", "engine"]),
    ("conversion run", ["converter/conversion_*"],               False, ["codecs", "imager core", "artwork",
                                                                         "engine"]),
    ("converter",      ["converter/*"],                          True,  ["conversion run", "widgets", "platform",
                                                                         "imager widget", "imager core", "codecs",
                                                                         "artwork", "engine"]),
    ("app",            ["app/*"],                                True,  ["converter", "conversion run", "widgets",
                                                                         "platform", "imager widget", "imager core",
                                                                         "codecs", "artwork", "engine"]),
    ("cli",            ["cli/*"],                                False, ["conversion run", "imager core", "codecs",
                                                                         "artwork", "engine"]),
    ("packaging",      ["packaging/*"],                          False, ["cli", "codecs", "artwork", "engine"]),
]
# Folders whose files may include anything.
FREE_FOLDERS = ["tests", "bench"]

SOURCE_SUFFIXES = (".cpp", ".h")
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
QT_INCLUDE = re.compile(r"^\s*#\s*include\s*<(Q[^>]*)>")


def part_of(path):
    for name, patterns, _, _ in LAYERS:
        if any(fnmatch.fnmatch(path, pattern) for pattern in patterns):
            return name
    return None


def source_folders():
    return sorted({patterns[0].split("/")[0] for _, patterns, _, _ in LAYERS})


def resolve(top, including_file, included):
    """The tree path of a quoted include, or None when it names no file of the tree."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), included))
    if os.path.isfile(os.path.join(top, beside)):
        return beside
    from_top = os.path.normpath(included)
    if os.path.isfile(os.path.join(top, from_top)) or from_top.split("/")[0] in source_folders():
        return from_top
    return None


def check_file(top, path, rules):
    part = part_of(path)
    _, _, qt_allowed, may_include = rules[part]
    errors = []
    with open(os.path.join(top, path), encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            qt = QT_INCLUDE.match(line)
            if qt and not qt_allowed:
                errors.append(f"{path}:{number}: includes <{qt.group(1)}>, but {part} is Qt-free")
            quoted = QUOTED_INCLUDE.match(line)
            if not quoted:
                continue
            target = resolve(top, path, quoted.group(1))
            if target is None:
                continue
            target_part = part_of(target)
            if target_part is None:
                errors.append(f'{path}:{number}: includes "{quoted.group(1)}", which is in no part of the floors')
            elif target_part != part and target_part not in may_include:
                allowed = ", ".join(may_include) or "nothing but itself"
                errors.append(f'{path}:{number}: {part} may not include {target_part} ("{quoted.group(1)}"); '
                              f"{part} may use {allowed}")
    return errors


def unlisted_folders(top):
    """Library folders (those with a CMakeLists.txt) that the table forgets."""
    known = set(source_folders()) | set(FREE_FOLDERS)
    return [name for name in sorted(os.listdir(top))
            if os.path.isfile(os.path.join(top, name, "CMakeLists.txt")) and name not in known]


def source_files(top):
    for folder in source_folders():
        for directory, _, files in sorted(os.walk(os.path.join(top, folder))):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), top)


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    rules = {layer[0]: layer for layer in LAYERS}
    unknown = {used for layer in LAYERS for used in layer[3]} - rules.keys()
    if unknown:
        sys.exit(f"scripts/check-layers.py: the floors name unknown parts: {', '.join(sorted(unknown))}")
    if sys.argv[1:] == ["--list-qt-free"]:
        for path in source_files(top):
            if path.endswith(".cpp") and not rules[part_of(path)][2]:
                print(path)
        return 0
    errors = [f"{name}/: a source folder missing from the floors in scripts/check-layers.py"
              for name in unlisted_folders(top)]
    for path in source_files(top):
        errors += check_file(top, path, rules)
    for error in errors:
        print(error, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
