#!/usr/bin/env bash
# Installs what the build and the tests need, only when something is missing.
# Quiet when all is there; as non-root it prints the command to run instead.
set -euo pipefail

need_pkgs=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

pkgs=(cmake g++ make googletest libgtest-dev
      g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-i686
      wine wine32:i386 xvfb xdotool imagemagick x11-utils
      fonts-wine
      locales
      xorriso python3 wixl nsis time
      clang libclang-rt-14-dev libpng-dev libtomlplusplus-dev
      libturbojpeg0-dev libstb-dev
      libmsi-dev libglib2.0-dev libcpp-httplib-dev nlohmann-json3-dev
      chromium chromium-driver python3-selenium)
for p in "${pkgs[@]}"; do
  have_pkg "$p" || need_pkgs+=("$p")
done
[ ${#need_pkgs[@]} -eq 0 ] && exit 0

i386=0
dpkg --print-foreign-architectures | grep -qx i386 || i386=1

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${need_pkgs[*]}" >&2
  echo "run as root:" >&2
  [ $i386 -eq 1 ] && echo "  dpkg --add-architecture i386" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${need_pkgs[*]}" >&2
  exit 1
fi

echo "installing: ${need_pkgs[*]}"
[ $i386 -eq 1 ] && dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${need_pkgs[@]}" >/dev/null
