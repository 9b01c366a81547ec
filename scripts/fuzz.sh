#!/usr/bin/env bash
# The libFuzzer targets of fuzz/targets.txt, built with clang into BUILD_DIR
# (build-fuzz by default).
#
#   fuzz.sh --replay [BUILD_DIR]   what the test command runs: each target
#                                  replays its regression corpus
#                                  (fuzz/corpus/NAME/ and the seeds made here)
#                                  and then runs the fixed number of
#                                  mutations the list gives it, from seed 1.
#                                  The same tree gives the same runs.
#   fuzz.sh SECONDS [BUILD_DIR]    random fuzzing, SECONDS per target, from
#                                  the same corpus; run on purpose.
#
# Fails on the first crash, leak, hang or sanitizer report. An input that
# crashes a target is saved under BUILD_DIR/artifacts/; once fixed it goes
# into fuzz/corpus/NAME/ so that every later run replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:?usage: fuzz.sh --replay [BUILD_DIR] | fuzz.sh SECONDS [BUILD_DIR]}
out=${2:-$root/build-fuzz}
case $out in /*) ;; *) out=$root/$out ;; esac
cxx=${CXX_FUZZ:-clang++}
cc=${CC_FUZZ:-clang}
cd "$root"

# NAME RUNS SOURCE [LIBRARY...] [+MODULE...], comments and blank lines dropped.
mapfile -t targets < <(grep -Ev '^[[:space:]]*(#|$)' fuzz/targets.txt)

# The targets link the real code, built by the project's own CMake files with
# clang and the fuzzer instrumentation; line tables (-g1) are all that a
# crash report needs.
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
      -DCMAKE_C_COMPILER="$cc" -DZE_FUZZ=ON -DZE_BENCH=OFF -DZE_TESTS=OFF >/dev/null
cmake --build "$out" -j "$(nproc)" --target fuzz_targets
export ZE_BUILD_BIN="$out/bin"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}

# Seeds that take an oracle library to write, made afresh in DIR. Each
# generator writes the same bytes every time, so the replay stays fixed.
make_seeds() {
  local target=$1 dir=$2
  case $target in
    png|jpeg)
      "$cxx" -std=c++20 -O1 xpsripfilter/image/fuzz/image_fuzz_seeds.cpp -lpng -ljpeg -o "$out/image_fuzz_seeds"
      local other; other=$(mktemp -d)
      if [ "$target" = png ]; then "$out/image_fuzz_seeds" "$dir" "$other"; else "$out/image_fuzz_seeds" "$other" "$dir"; fi
      rm -rf "$other" ;;
    tiff)
      "$cxx" -std=c++20 -O1 xpsripfilter/image/fuzz/tiff_fuzz_seeds.cpp -ltiff -o "$out/tiff_fuzz_seeds"
      "$out/tiff_fuzz_seeds" "$dir" ;;
    icc_profile)
      "$cxx" -std=c++20 -O1 colour/cmm/fuzz/icc_profile_fuzz_seeds.cpp -llcms2 -o "$out/icc_profile_fuzz_seeds"
      "$out/icc_profile_fuzz_seeds" "$dir" ;;
    font_tables|font_loader)
      # Small real fonts (subsets, saved without a fresh timestamp), a
      # collection of two and an obfuscated copy.
      /usr/bin/python3 - "$dir" <<'PY'
import io, logging, sys
from fontTools import subset
from fontTools.ttLib import TTFont, TTCollection
corpus = sys.argv[1]
logging.getLogger("fontTools").setLevel(logging.ERROR)
fonts = []
for path in ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
             "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"]:
    font = TTFont(path, recalcTimestamp=False)
    s = subset.Subsetter(subset.Options())
    s.populate(text="Ag ")
    s.subset(font)
    out = io.BytesIO(); font.save(out); fonts.append(font)
    open(f"{corpus}/{len(fonts)}.ttf", "wb").write(b"\x01" + out.getvalue())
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
}

# The replay runs without address-space randomisation: compared pointers
# and heap addresses reach the targets' coverage and the fuzzer's
# dictionary, and would steer the mutations differently from run to run.
fixed=()
if [ "$mode" = --replay ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed=(setarch "$(uname -m)" -R)
fi

status=0
mkdir -p "$out/artifacts"
for line in "${targets[@]}"; do
  read -r target runs _ <<<"$line"
  fuzzer=$out/bin/${target}_fuzz
  seeds=$out/seeds/$target
  work=$out/work/$target
  rm -rf "$seeds" "$work"
  mkdir -p "$seeds" "$work" "fuzz/corpus/$target"
  make_seeds "$target" "$seeds"
  # New inputs go to the work folder (the first one named); the committed
  # corpus is only read.
  common=(-max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          "-artifact_prefix=$out/artifacts/$target-" "$work" "fuzz/corpus/$target" "$seeds")
  if [ "$mode" = --replay ]; then
    if [ "$runs" = 0 ]; then echo "replaying $target: its corpus"; else echo "replaying $target: its corpus, then $runs runs from seed 1"; fi
    # No reloading of the corpus folders on a timer: it makes the runs
    # depend on the machine's speed.
    args=(-seed=1 -runs="$runs" -reload=0 "${common[@]}")
  else
    echo "fuzzing $target for ${mode}s"
    args=(-max_total_time="$mode" "${common[@]}")
  fi
  if ! "${fixed[@]}" "$fuzzer" "${args[@]}" > "$out/${target}.log" 2>&1; then
    echo "fuzz target $target failed:"; tail -40 "$out/${target}.log"; status=1
  else
    grep -E "stat::number_of_executed_units" "$out/${target}.log" | tail -1
  fi
done
exit $status
