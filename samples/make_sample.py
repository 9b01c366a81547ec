#!/usr/bin/env python3
"""Packs samples/sample/ into samples/sample.xps (stored in a fixed order)."""
import os, zipfile
here = os.path.dirname(os.path.abspath(__file__))
src = os.path.join(here, "sample")
with zipfile.ZipFile(os.path.join(here, "sample.xps"), "w", zipfile.ZIP_DEFLATED) as z:
    for root, _, files in sorted(os.walk(src)):
        for f in sorted(files):
            path = os.path.join(root, f)
            info = zipfile.ZipInfo(os.path.relpath(path, src), date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as fh:
                z.writestr(info, fh.read())
