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
      libturbojpeg0-dev
      libmsi-dev libglib2.0-dev libcpp-httplib-dev nlohmann-json3-dev libssl-dev
      chromium chromium-driver python3-selenium
      qemu-user-static)
for p in "${pkgs[@]}"; do
  have_pkg "$p" || need_pkgs+=("$p")
done

# Wine's 32-bit loader is a 32-bit Linux program. Some kernels (virtual
# machines without 32-bit user mode among them) refuse to execute those; there
# the loader runs under user-mode emulation, registered for 32-bit x86 programs
# alone. Slower, but the same Wine and the same programs.
enable_i386_programs() {
  /lib/ld-linux.so.2 --version >/dev/null 2>&1 && return 0
  local misc=/proc/sys/fs/binfmt_misc
  if [ "$(id -u)" -ne 0 ]; then
    echo "this kernel does not run 32-bit programs; as root, register /usr/bin/qemu-i386-static with binfmt_misc" >&2
    return 1
  fi
  [ -e "$misc/register" ] || mount -t binfmt_misc binfmt_misc "$misc"
  [ -e "$misc/qemu-i386" ] ||
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' >"$misc/register"
  /lib/ld-linux.so.2 --version >/dev/null 2>&1 || {
    echo "32-bit programs still do not run (binfmt_misc with qemu-i386-static)" >&2
    return 1
  }
  echo "setup: this kernel does not run 32-bit programs; they run under qemu-i386-static (slower)"
}

if [ ${#need_pkgs[@]} -eq 0 ]; then
  enable_i386_programs
  exit
fi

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
enable_i386_programs
