#!/usr/bin/env bash
# fuzz.sh [SECONDS] [BUILD_DIR]: builds the libFuzzer targets of the page
# markup readers, the font readers and the TIFF decoder with clang (-fsanitize=fuzzer,address) and runs each for a
# bounded time (20 s by default) from a small seed corpus. Fails on the first
# crash, leak, hang or sanitizer report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
out=${2:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
cc=${CC_FUZZ:-clang}
mkdir -p "$out/obj"
cd "$root"
# Objects are reused only while no header is newer than them.
if [ ! -f "$out/obj/.headers" ] || [ -n "$(find platform xpsripfilter -name '*.h' -newer "$out/obj/.headers" | head -1)" ]; then
  rm -f "$out"/obj/*.o
fi
touch "$out/obj/.headers"

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -ffp-contract=off -fsanitize=fuzzer-no-link,address
       -I"$root" $(pkg-config --cflags libxml-2.0 libzip freetype2))
libs=($(pkg-config --libs libxml-2.0 libzip freetype2) -ldl -lpthread)

# The code under test: the platform layer, the markup model and the page
# builder with the engine pools it uses.
sources=$(ls platform/{base,com,files,gdi,memory,module,strings,sync,trace,xml}/*.cpp; ls xpsripfilter/{markup,fonts,vector}/*.cpp;
          echo xpsripfilter/frame/page_builder.cpp xpsripfilter/frame/mempool.cpp;
          ls xpsripfilter/image/{tiff,exif,jpeg}_*.cpp xpsripfilter/image/image_info.cpp;
          { ls xpsripfilter/image/image_stream_reader.cpp xpsripfilter/image/image_buffer_memory.cpp 2>/dev/null || true; })
compile() {
  local src=$1 obj=$out/obj/$(echo "$1" | tr / _).o
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then "$cxx" "${flags[@]}" -c "$src" -o "$obj"; fi
}
export -f compile
export cxx out
export flags_str="${flags[*]}"
for s in $sources; do echo "$s"; done | xargs -P "$(nproc)" -I{} bash -c 'flags=($flags_str); compile {}'

objs=$(for s in $sources; do echo "$out/obj/$(echo "$s" | tr / _).o"; done)
status=0
for target in path_data attribute_parsers page_builder font_tables font_loader tiff; do
  src=xpsripfilter/markup/fuzz/${target}_fuzz.cpp
  [ -f "$src" ] || src=xpsripfilter/fonts/fuzz/${target}_fuzz.cpp
  [ -f "$src" ] || src=xpsripfilter/image/fuzz/${target}_fuzz.cpp
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address "$src" $objs "${libs[@]}" \
      -o "$out/${target}_fuzz"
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
  if ! "$out/${target}_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 "$corpus" > "$out/${target}.log" 2>&1; then
    echo "fuzz target $target failed:"; tail -40 "$out/${target}.log"; status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$out/${target}.log" | tail -2
  fi
done
exit $status
