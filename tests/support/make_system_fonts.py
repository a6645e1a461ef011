#!/usr/bin/env python3
"""Makes a font folder that a temporary fontconfig configuration lists as a
system folder, for the tests of installing over a face installed there.

Usage: make_system_fonts.py OUT_DIR

  OUT_DIR/system/zs.ttf   Zelvar System Regular, Version 1.0 (revision 1.0),
                          made from DejaVu Sans with fontTools
  OUT_DIR/fonts.conf      the system's configuration plus OUT_DIR/system,
                          with a cache folder of its own
"""
import os
import shutil
import subprocess
import sys

try:
    from fontTools.ttLib import TTFont
except ImportError:
    print("python3-fonttools is not installed: no system fonts made")
    sys.exit(0)


def main():
    out = os.path.abspath(sys.argv[1])
    shutil.rmtree(out, ignore_errors=True)
    source = subprocess.run(["fc-match", "--format=%{file}", "DejaVu Sans:style=Book"],
                            capture_output=True, text=True, check=True).stdout
    if not source.endswith("DejaVuSans.ttf"):
        print("DejaVu Sans is not installed: no system fonts made")
        return
    system = os.path.join(out, "system")
    os.makedirs(system)
    os.makedirs(os.path.join(out, "cache"))
    font = TTFont(source)
    name = font["name"]
    name.names = []
    family = "Zelvar System"
    for nid, text in ((1, family), (2, "Regular"), (4, family + " Regular"), (5, "Version 1.0"),
                      (6, "ZelvarSystem-Regular")):
        name.setName(text, nid, 3, 1, 0x409)
    font["head"].fontRevision = 1.0
    font.save(os.path.join(system, "zs.ttf"))
    with open(os.path.join(out, "fonts.conf"), "w") as conf:
        conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                   "<fontconfig>\n"
                   "  <cachedir>%s</cachedir>\n"
                   '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
                   "  <dir>%s</dir>\n"
                   "</fontconfig>\n" % (os.path.join(out, "cache"), system))


if __name__ == "__main__":
    main()
