#!/usr/bin/env bash
# Installs what building and testing need on Debian 12 (run as root). Skips what is there.
# --fuzz: also clang and its libFuzzer runtime (scripts/fuzz.sh); --bench: also Xvfb
# (scripts/bench_memory.sh).
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
      qt6-charts-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev postgresql libqt6opengl6-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
      libbenchmark-dev fonts-dejavu-core fonts-dseg poppler-utils unzip)
if [ "${1:-}" = "--fuzz" ]; then
  pkgs+=(clang libclang-rt-14-dev)
elif [ "${1:-}" = "--bench" ]; then
  pkgs+=(xvfb)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
