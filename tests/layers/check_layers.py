#!/usr/bin/env python3
"""Checks that the project's folders include one another one way only.

Each folder has a layer; a file may include headers of its own folder and of
folders in lower layers, never of a folder in its own layer or above. The
tests, benchmarks and fuzzer sit outside the layers and may include anything.

Usage: check_layers.py PROJECT_ROOT
"""
import pathlib
import re
import sys

LAYERS = {
    "concurrency": 0,  # thread ownership and the triple buffer, for any folder
    "model": 0,
    "analysis": 1,     # reading chords and keys from notes, never from files
    "feel": 1,         # where the written notes play under the strum and humanizing
    "generation": 2,
    "preview": 2,
    "export": 2,
    "session": 3,
    "tools": 4,        # the command-line tools: the engine, never the plug-in
    "processor": 4,
    "editor": 5,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def folder_of(path: pathlib.Path, root: pathlib.Path) -> str:
    return path.relative_to(root).parts[0]


def main() -> int:
    root = pathlib.Path(sys.argv[1]).resolve()
    problems = []

    for folder, layer in LAYERS.items():
        for source in sorted((root / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for included in INCLUDE.findall(source.read_text(encoding="utf-8", errors="replace")):
                target = included.split("/")[0] if "/" in included else folder
                if target not in LAYERS or target == folder:
                    continue
                if LAYERS[target] >= layer:
                    problems.append(f"{source.relative_to(root)}: includes \"{included}\" "
                                    f"({target}, layer {LAYERS[target]}) from {folder} (layer {layer})")

    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layers")
        return 1
    print("includes run one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
