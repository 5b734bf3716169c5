#!/usr/bin/env bash
# Builds Qt 6.4.2 qtbase for Windows x86-64 (MinGW-w64, POSIX threads) from Debian's qt6-base
# source package, with what a Widgets program needs: Core, Gui, Widgets, PrintSupport,
# Concurrent, Test, the Windows platform plugin, styles and the gif/ico/jpeg image plugins.
# Usage: build-qt6-mingw.sh OUT_PREFIX [WORK_DIR]   (root: installs packages with apt-get)
# About 35-50 minutes on 2 cores; the result unpacked is ~77 MB, as tar.xz ~12 MB.
set -euo pipefail
out=$(realpath -m "$1"); work=$(realpath -m "${2:-/tmp/qt6-mingw-work}")
here=$(cd "$(dirname "$0")" && pwd)
# Run by scripts/package-windows only when no shared build of Qt for MinGW is found.
mkdir -p "$work" && cd "$work"
if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > /etc/apt/sources.list.d/debian-src.sources
  apt-get update -qq
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools \
  cmake ninja-build dpkg-dev xz-utils >/dev/null
apt-get source --download-only qt6-base >/dev/null
rm -rf qtbase-everywhere-src-6.4.2 build
tar xf qt6-base_6.4.2+dfsg.orig.tar.xz
cd qtbase-everywhere-src-6.4.2
tar xf ../qt6-base_6.4.2+dfsg-*.debian.tar.xz
for p in $(ls debian/patches | grep -i '^cve'); do patch -p1 -s < "debian/patches/$p"; done
# Qt 6.4 does not link with direct2d off: DirectWrite pieces it calls are not compiled in.
patch -p1 -s < "$here/patches/qt-no-direct2d.patch"
# A thread_local with a destructor in QRegularExpression crashes at thread exit under MinGW.
patch -p1 -s < "$here/patches/qt-mingw-thread-exit.patch"
# Debian's source lacks src/3rdparty/wintab: tablet events off. OpenGL off needs INPUT_opengl=no.
cmake -G Ninja -S . -B ../build -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$out" -DCMAKE_BUILD_TYPE=Release \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DFEATURE_pkg_config=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_direct2d=OFF -DFEATURE_tabletevent=OFF -DFEATURE_freetype=OFF -DFEATURE_zstd=OFF \
  -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF >/dev/null
ninja -C ../build -j"$(nproc)"
cmake --install ../build >/dev/null
echo "Qt for MinGW installed in $out"
