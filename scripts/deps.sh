#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need.
# Idempotent: installs only what is missing.
set -euo pipefail

build_pkgs=(
  cmake ninja-build g++ pkg-config python3
  libxml2-dev libzip-dev zlib1g-dev libfreetype-dev libjxr-dev liblcms2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
# Independent implementations the tests compare against; never linked into a
# deliverable.
oracle_pkgs=(
  libjbig-dev jbigkit-bin libpng-dev libjpeg62-turbo-dev libtiff-dev
  icc-profiles-free libgs-common
  liblcms2-dev mupdf-tools libjxr-tools zip unzip libcairo2-dev
  python3-fonttools python3-cairo python3-numpy fonts-dejavu-core fonts-liberation2 fonts-wqy-zenhei
  unicode-data
  clang libclang-rt-14-dev
)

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
