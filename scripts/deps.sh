#!/usr/bin/env bash
# deps.sh [--tests]: installs the Debian packages the build (and with --tests
# the tests, benchmarks and fuzz targets) need. Idempotent: installs only
# what is missing. deps.sh --list build|tests prints a list and installs
# nothing.
set -euo pipefail

# What the deliverables and scripts/sample.sh need, and nothing more: every
# package a build without tests (ZE_TESTS=OFF ZE_BENCH=OFF) looks up comes
# from this list (scripts/test.sh checks it).
build_pkgs=(
  cmake ninja-build g++ pkg-config python3
  libxml2-dev libzip-dev zlib1g-dev libfreetype-dev libfontconfig-dev libjxr-dev liblcms2-dev libsodium-dev libsnmp-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-wqy-zenhei  # measured by the PCL font-data generator
  fonts-ipafont-gothic fonts-ipafont-mincho  # with Liberation and DejaVu, the Windows faces of platform/gdi's table
  libx11-dev  # the window in which drvui and pshost show a sheet (--window)
)
# The test and benchmark frameworks, and the independent implementations the
# tests compare against; never linked into a deliverable.
oracle_pkgs=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libjbig-dev jbigkit-bin libpng-dev libjpeg62-turbo-dev libtiff-dev
  icc-profiles-free libgs-common ghostscript
  liblcms2-dev mupdf-tools libjxr-tools zip unzip libcairo2-dev
  python3-fonttools python3-cairo python3-numpy
  python3-pil  # reads back the rasterising DC's PNG files and draws the text it is measured against
  unicode-data
  clang libclang-rt-14-dev
  snmpd snmp
  libxml2-utils python3-lxml  # print-schema documents read by xmllint, tickets written by lxml
  hp2xx  # plots the vector jobs' HP-GL/2 as PNG
  netpbm  # pamflip turns the fixtures the Strata turning routines are checked against
  strace  # counts the system calls per write of the PostScript road (bench_ps_render)
  xvfb xdotool  # a sheet's window (--window) used on a virtual display
)

if [ "${1:-}" = "--list" ]; then
  case ${2:-} in
    build) printf '%s\n' "${build_pkgs[@]}" ;;
    tests) printf '%s\n' "${oracle_pkgs[@]}" ;;
    *) echo "deps.sh --list build|tests" >&2; exit 2 ;;
  esac
  exit 0
fi

want=("${build_pkgs[@]}")
if [ "${1:-}" = "--tests" ]; then
  want+=("${oracle_pkgs[@]}")
fi

missing=()
for p in "${want[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
