#!/usr/bin/env bash
# Installs everything the build, the tests, the benchmarks and the fuzzers need
# on Debian 12. Quick when all is present: it only asks apt when a package is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-14-dev clang-format
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-declarative-dev
  libqscintilla2-qt6-dev qt6-qpa-plugins qt6-svg-dev
  libgeos-dev zlib1g-dev libminizip-dev
  libpng-dev libjpeg-dev libtiff-dev libgif-dev libopenjp2-7-dev libmng-dev
  libglu1-mesa-dev libgl1-mesa-dri libfreetype-dev libfontconfig-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  # Metric twins of the usual drawing fonts, and one face with the CJK characters: what the
  # program falls back to for the fonts drawings name. The tests that need them name them and
  # are skipped, saying which package is missing, without them.
  fonts-liberation2 fonts-wqy-zenhei
  python3 python3-ezdxf python3-scipy python3-fonttools python3-shapely admesh python3-stl hp2xx unzip libtiff-tools
  # Builds the solids the milling path tests cut (twisted box, torus, cylinder).
  openscad
  # Independent readers of the machine files: G-code (two npm packages run by node), DAT plots.
  nodejs npm gnuplot-nox
  # Reads the settings file in the shell's start-up test.
  crudini
  # Independent readers of printed output (PDF pages and their pixels), and the peer of the print bench.
  poppler-utils python3-matplotlib
  # Peers of the raster tracing: outlines, skeletons, morphology and test bitmaps.
  potrace python3-skimage imagemagick netpbm
  # Independent reader of the rich text of text pictures.
  unrtf
)

# The G-code readers live beside the tests that run them (tests/data/gcode/package.json).
install_gcode_readers() {
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/data/gcode"
  if [ -f "$dir/package.json" ] && [ ! -d "$dir/node_modules/gcode-toolpath" ] && command -v npm >/dev/null 2>&1; then
    (cd "$dir" && npm install --no-audit --no-fund --silent) || echo "The G-code readers could not be installed"
  fi
}
# The Boolean peer of the mesh benchmark lives beside it (bench/mesh/peer/package.json).
install_mesh_peer() {
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/bench/mesh/peer"
  if [ -f "$dir/package.json" ] && [ ! -d "$dir/node_modules/manifold-3d" ] && command -v npm >/dev/null 2>&1; then
    (cd "$dir" && npm install --no-audit --no-fund --silent) || echo "The mesh Boolean peer could not be installed"
  fi
}
install_npm_packages() {
  install_gcode_readers
  install_mesh_peer
}
trap install_npm_packages EXIT

missing=()
for p in "${PACKAGES[@]}"; do
  # A Node.js from another source brings its own npm, which Debian's npm package conflicts with.
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then
    continue
  fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
