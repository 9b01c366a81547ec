#!/usr/bin/env bash
# fuzz.sh [SECONDS] [BUILD_DIR]: builds the libFuzzer targets (every
# NAME_fuzz.cpp under xpsripfilter/*/fuzz/, colour/*/fuzz/ and driver/*/fuzz/,
# linked against the real engine or the driver core) with clang and runs each for a bounded time (20 s by
# default) from a small seed corpus.
# Fails on the first crash, leak, hang or sanitizer report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
out=${2:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
cc=${CC_FUZZ:-clang}
cd "$root"
# The targets link the real engine, built by the project's own CMake files
# with clang and the fuzzer instrumentation.
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_C_COMPILER="$cc" -DZE_FUZZ=ON -DZE_BENCH=OFF >/dev/null
# The colour table module is loaded by name by the CCM target.
cmake --build "$out" -j "$(nproc)" --target fuzz_targets ZEHSCMDT
export ZE_BUILD_BIN="$out/bin"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
status=0
for target in path_data attribute_parsers page_builder font_tables font_loader tiff png jpeg icc_profile ccm_params model_data; do
  fuzzer=$out/bin/${target}_fuzz
  corpus=$out/corpus_$target
  mkdir -p "$corpus"
  case $target in
    path_data|attribute_parsers)
      for seed in "xF1 M 0,0 L 10,0 10,10 Z" "xM 1,1 C 1,2 3,4 5,6 S 7,8 9,0 Q 1,1 2,2 A 5,5 30 1 0 10,0 h 1 v -2 z" \
                  "x#80FF0000" "xsc#0.5,1,0,0" "xContextColor /p.icc 1,0.5,0.5,0.5" "x{StaticResource k}" \
                  "x1,0,0,1,10,20" "x{ColorConvertedBitmap /a.tif /p.icc}" "x1e400" "x-1e400 1" "x0 0.5 3 4"; do
        printf '%s' "$seed" > "$corpus/$(printf '%s' "$seed" | md5sum | cut -c1-12)"
      done ;;
    page_builder)
      for f in samples/sample/Documents/*/Pages/*.fpage; do cp "$f" "$corpus/$(basename "$(dirname "$(dirname "$f")")")_$(basename "$f")"; done
      printf '%s' '<FixedPage xmlns="http://schemas.microsoft.com/xps/2005/06" xmlns:x="http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key" Width="10" Height="10" xml:lang="en"><FixedPage.Resources><ResourceDictionary><SolidColorBrush x:Key="b" Color="#FF0000"/></ResourceDictionary></FixedPage.Resources><Canvas RenderTransform="1,0,0,1,0,0"><Path Fill="{StaticResource b}" Data="M 0,0 L 1,1"/><Glyphs FontUri="/f.ttf" FontRenderingEmSize="12" OriginX="1" OriginY="2" UnicodeString="A"/></Canvas></FixedPage>' > "$corpus/resources.fpage" ;;
    png|jpeg)
      # Small files written by libpng and libjpeg.
      if [ ! -x "$out/image_fuzz_seeds" ]; then
        "$cxx" -std=c++20 -O1 xpsripfilter/image/fuzz/image_fuzz_seeds.cpp -lpng -ljpeg -o "$out/image_fuzz_seeds"
      fi
      mkdir -p "$out/corpus_png" "$out/corpus_jpeg"
      "$out/image_fuzz_seeds" "$out/corpus_png" "$out/corpus_jpeg" ;;
    icc_profile)
      # Profiles made by Little CMS.
      "$cxx" -std=c++20 -O1 colour/cmm/fuzz/icc_profile_fuzz_seeds.cpp -llcms2 -o "$out/icc_profile_fuzz_seeds"
      "$out/icc_profile_fuzz_seeds" "$corpus" ;;
    model_data)
      # The driver core's readers: committed seeds of each kind.
      cp fuzz/corpus/model_data/* "$corpus"/ ;;
    ccm_params)
      # A zeroed parameter block with its adjustment; the fuzzer fills in
      # selectors and record bytes.
      head -c 1024 /dev/zero > "$corpus/zero" ;;
    tiff)
      # Small files in every compression, written by libtiff.
      "$cxx" -std=c++20 -O1 xpsripfilter/image/fuzz/tiff_fuzz_seeds.cpp -ltiff -o "$out/tiff_fuzz_seeds"
      "$out/tiff_fuzz_seeds" "$corpus" ;;
    font_tables|font_loader)
      # Small real fonts (subsets), a collection of two and an obfuscated copy.
      /usr/bin/python3 - "$corpus" "$target" <<'PY' || echo "no font seeds (fontTools missing)"
import io, sys
from fontTools import subset
from fontTools.ttLib import TTFont, TTCollection
corpus, target = sys.argv[1], sys.argv[2]
fonts = []
for path in ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
             "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"]:
    try:
        font = TTFont(path)
    except OSError:
        continue
    s = subset.Subsetter(subset.Options())
    s.populate(text="Ag ")
    s.subset(font)
    out = io.BytesIO(); font.save(out); fonts.append(font)
    open(f"{corpus}/{len(fonts)}.ttf", "wb").write(b"\x01" + out.getvalue())
if len(fonts) == 2:
    c = TTCollection(); c.fonts = fonts
    out = io.BytesIO(); c.save(out)
    open(f"{corpus}/pair.ttc", "wb").write(b"\x11" + out.getvalue())
    data = bytearray(open(f"{corpus}/1.ttf", "rb").read()[1:])
    key = bytes.fromhex("0557AC5E3AB84A7C9F247B0E4EE6C3D2")[::-1]
    for i in range(32): data[i] ^= key[i % 16]
    open(f"{corpus}/hidden.odttf", "wb").write(b"\x03" + bytes(data))
PY
      ;;
  esac
  echo "fuzzing $target for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 "$corpus" > "$out/${target}.log" 2>&1; then
    echo "fuzz target $target failed:"; tail -40 "$out/${target}.log"; status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$out/${target}.log" | tail -2
  fi
done
exit $status
