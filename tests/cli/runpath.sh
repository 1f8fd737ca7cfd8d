#!/usr/bin/env bash
# No program looks for libraries in the current folder: every RUNPATH or RPATH,
# in the build tree and once installed, holds only absolute folders or ones
# under $ORIGIN. An empty element (a row of colons) or a relative one would
# load a library planted wherever the program is started.
set -euo pipefail
build=$(cd "$1" && pwd)
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The folders a program's dynamic section names, one a line, as they stand.
search_paths() {
  readelf -d "$1" | sed -nE 's/.*\((RUNPATH|RPATH)\).*: \[(.*)\]$/\2/p'
}

check_program() {
  local program=$1 paths element
  while IFS= read -r paths; do
    # A trailing ":" is an empty element too; read keeps it by the added sentinel.
    IFS=: read -ra elements <<< "$paths:sentinel"
    for element in "${elements[@]:0:${#elements[@]}-1}"; do
      case $element in
        '') fail "$program: its library path [$paths] has an empty element (the current folder)" ;;
        /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
        *) fail "$program: its library path [$paths] has the relative element $element" ;;
      esac
    done
  done < <(search_paths "$program")
}

is_elf_program() { [ -f "$1" ] && [ -x "$1" ] && [ "$(head -c 4 "$1")" = $'\x7fELF' ]; }

# Every program the build made, the shipped ones required.
shipped=(vorlix-rts vorlix-voc2wav)
grep -q '^VORLIX_GUI:BOOL=ON' "$build/CMakeCache.txt" && shipped+=(vorlix)
for p in "${shipped[@]}"; do
  is_elf_program "$build/$p" || fail "the build has no program $p"
done
checked=0
for p in "$build"/*; do
  is_elf_program "$p" || continue
  check_program "$p"
  checked=$((checked + 1))
done

cmake --install "$build" --prefix "$t/prefix" > "$t/install.log" || fail "cmake --install: $(cat "$t/install.log")"
for p in "${shipped[@]}"; do
  is_elf_program "$t/prefix/bin/$p" || fail "$p is not installed"
  check_program "$t/prefix/bin/$p"
done

# The check itself sees a bad path: a program linked with one is refused.
printf 'int main(){return 0;}\n' > "$t/probe.c"
if cc -o "$t/probe" "$t/probe.c" -Wl,--enable-new-dtags,-rpath,'::/usr/lib' 2> /dev/null; then
  (check_program "$t/probe") 2> /dev/null && fail "the check let an empty element pass"
fi
echo "runpath: ok ($checked programs in the build tree, ${#shipped[@]} installed)"
