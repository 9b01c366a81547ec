"""Compares a drawn PNG with its reviewed golden, pixel for pixel, with Pillow.

png_golden.py DRAWN GOLDEN OUTDIR NAME prints "same", or the number of
differing pixels after writing OUTDIR/NAME.png (the drawn picture) and
OUTDIR/NAME-diff.png (red where they differ). With ZE_UPDATE_GOLDENS=1 the
drawn picture replaces the golden (a person reviews it before committing).
"""
import os
import shutil
import sys

from PIL import Image


def main(drawn_path, golden_path, out_dir, name):
    if os.environ.get("ZE_UPDATE_GOLDENS") == "1":
        shutil.copyfile(drawn_path, golden_path)
        print("same")
        return
    drawn = Image.open(drawn_path).convert("RGB")
    if not os.path.exists(golden_path):
        print("no golden")
        return
    golden = Image.open(golden_path).convert("RGB")
    if drawn.size != golden.size:
        differing = -1
    else:
        a, b = drawn.load(), golden.load()
        diff = Image.new("RGB", drawn.size)
        d = diff.load()
        differing = 0
        for y in range(drawn.size[1]):
            for x in range(drawn.size[0]):
                if a[x, y] == b[x, y]:
                    d[x, y] = tuple(v // 4 + 191 for v in a[x, y])
                else:
                    d[x, y] = (255, 0, 0)
                    differing += 1
        if differing == 0:
            print("same")
            return
        os.makedirs(out_dir, exist_ok=True)
        diff.save(os.path.join(out_dir, name + "-diff.png"))
    os.makedirs(out_dir, exist_ok=True)
    drawn.save(os.path.join(out_dir, name + ".png"))
    print("differ %d" % differing)


if __name__ == "__main__":
    main(*sys.argv[1:5])
