# Shared by the disc kit's benchmarks, sourced with $root the checkout (and
# the current folder): their work folder, the release tapdisc, and the
# pieces of a product's folder every case needs.

# bench_setup NAME [WORK_DIR]: $work is WORK_DIR (kept) or a fresh folder
# under /tmp (removed at the end), $errors a scratch file, $tapdisc the
# release tapdisc, built; and the maker of kit programs (kit_program) made.
bench_setup() {
    local name=$1
    if [ $# -ge 2 ]; then
        work=$2
        mkdir -p "$work"
        bench_keep=1
    else
        work=$(mktemp -d "/tmp/$name-XXXXXX")
        bench_keep=0
    fi
    work=$(cd "$work" && pwd)
    errors=$(mktemp)
    trap 'rm -f "$errors"; [ "$bench_keep" = 1 ] || rm -rf "$work"' EXIT
    cmake --preset release >/dev/null
    cmake --build build/release -j4 --target tapdisc >/dev/null
    tapdisc=$root/build/release/bin/tapdisc
    [ -x /usr/bin/time ] || { echo "$name: GNU time is missing (scripts/setup.sh installs it)" >&2; exit 2; }
    # A small 32-bit Windows program with the launcher's version resource:
    # enough for the check to take it for the kit's launcher (made by the
    # tests' own maker of such files, tests/fakes/pe_builder.h).
    g++ -std=c++20 -I "$root/tests" -x c++ -o "$work/kit-program" - <<'CPP'
#include <iostream>
#include "fakes/pe_builder.h"
int main(int, char** argv) { std::cout << KitProgram(argv[1]); }
CPP
}

# kit_program FILE: such a program.
kit_program() {
    "$work/kit-program" Tapstart >"$1"
}

# product_base DIR: a fresh product folder with the launcher in DIR/bin and
# the starter's picture as DIR/splash.bmp.
product_base() {
    local dir=$1
    rm -rf "$dir"
    mkdir -p "$dir/bin"
    "$tapdisc" new "$dir/starter" >/dev/null
    cp "$dir/starter/splash.bmp" "$dir/splash.bmp"
    rm -rf "$dir/starter"
    kit_program "$dir/bin/Tapstart.exe"
}
