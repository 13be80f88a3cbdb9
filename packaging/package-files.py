#!/usr/bin/env python3
"""Writes the Debian package's generated files: its changelog, the standalone app's
manual page (from packaging/zentrope-quillfold.1, with the version and date filled
in) and the app's icons, the quill of the plug-in's banner at each size."""

import argparse
import datetime
import gzip
import os
import sys

from PIL import Image

# The quill at the left of resources/banner.png, a square of the banner's height.
QUILL_BOX = (20, 0, 190, 170)


def write_gzip(path, text):
    """gzip as Debian wants it: the most compression, and no name or time in the header."""
    with open(path, "wb") as raw, gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as out:
        out.write(text.encode("utf-8"))


def changelog(package, version, maintainer, when):
    return ("%s (%s) unstable; urgency=medium\n\n"
            "  * Zentrope Quillfold %s: the VST3 and LV2 plug-in, the standalone app and\n"
            "    the quillfold tool. The README says what each control does.\n\n"
            " -- %s  %s\n") % (package, version, version, maintainer, when.strftime("%a, %d %b %Y %H:%M:%S +0000"))


def write_icons(banner, folder, sizes, package):
    quill = Image.open(banner).convert("RGBA").crop(QUILL_BOX)
    for size in sizes:
        apps = os.path.join(folder, "%dx%d" % (size, size), "apps")
        os.makedirs(apps, exist_ok=True)
        quill.resize((size, size), Image.LANCZOS).save(os.path.join(apps, package + ".png"), optimize=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--epoch", type=int, required=True)
    parser.add_argument("--package", required=True)
    parser.add_argument("--maintainer", required=True)
    parser.add_argument("--app-man-source", required=True)
    parser.add_argument("--app-man", required=True)
    parser.add_argument("--changelog", required=True)
    parser.add_argument("--banner", required=True)
    parser.add_argument("--icons", required=True)
    parser.add_argument("--icon-sizes", type=int, nargs="+", required=True)
    args = parser.parse_args()

    when = datetime.datetime.fromtimestamp(args.epoch, datetime.timezone.utc)
    os.makedirs(os.path.dirname(os.path.abspath(args.changelog)), exist_ok=True)
    write_gzip(args.changelog, changelog(args.package, args.version, args.maintainer, when))

    with open(args.app_man_source, encoding="utf-8") as source:
        page = source.read().replace("@VERSION@", args.version).replace("@DATE@", when.strftime("%Y-%m-%d"))
    write_gzip(args.app_man, page)

    write_icons(args.banner, args.icons, args.icon_sizes, args.package)
    return 0


if __name__ == "__main__":
    sys.exit(main())
