# Sourced by the tools/build-*-mingw.sh scripts, which build from Debian's
# own source packages; log() is the caller's. $VORLIX_APT_DIR (default
# /etc/apt) is where apt's source lists are.
#   deb_src_ensure         apt knows source entries: when none is there, the
#                          machine's own Debian suites get them in a file of
#                          ours, and the lists are fetched
#   deb_src_fetch DIR PKG=VERSION
#                          downloads that source package into DIR, fetching
#                          the lists again once when it is not found
#   deb_src_unpack DIR PKG VERSION SRC
#                          fetches it so and unpacks it into SRC, anew
#   mingw_cache_take PREFIX LOCK
#                          a complete PREFIX is printed and ends the script;
#                          else, as root, waits for LOCK under $cache (a
#                          build of another caller) and checks again
apt_dir=${VORLIX_APT_DIR:-/etc/apt}

deb_src_update() { apt-get -o DPkg::Lock::Timeout=900 update -q >&2; }

deb_src_ensure() {
  local list=$apt_dir/sources.list.d/vorlix-deb-src.sources entries="" f
  [ -f "$list" ] || [ -f "$apt_dir/sources.list.d/vorlix-deb-src.list" ] && return 0
  grep -rqsE '^Types:(.*[[:space:]])?deb-src([[:space:]]|$)|^deb-src[[:space:]]' \
    "$apt_dir/sources.list" "$apt_dir/sources.list.d/" && return 0
  for f in "$apt_dir"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Each deb822 stanza that lists "deb" becomes a "deb-src" one, same
    # URIs, suites, components and keyring.
    entries+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ {
        n = split($0, lines, "\n"); out = ""
        for (i = 1; i <= n; i++) {
          if (lines[i] ~ /^#/) continue
          if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
          out = out lines[i] "\n"
        }
        print out
      }' "$f")$'\n\n'
  done
  if [ -z "${entries//[[:space:]]/}" ] && [ -f "$apt_dir/sources.list" ]; then
    entries=$(sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$apt_dir/sources.list")
    list=$apt_dir/sources.list.d/vorlix-deb-src.list
  fi
  [ -n "${entries//[[:space:]]/}" ] || { log "no Debian source entry found to mirror"; exit 1; }
  printf '%s\n' "$entries" >"$list"
  log "added $list"
  deb_src_update
}

deb_src_fetch() {
  mkdir -p "$1"
  (cd "$1" && apt-get source -q --download-only "$2") >&2 ||
    { deb_src_update && (cd "$1" && apt-get source -q --download-only "$2") >&2; }
}

deb_src_unpack() {
  rm -rf "$4"
  deb_src_fetch "$1" "$2=$3"
  dpkg-source --no-check -x "$1/${2}_${3#*:}.dsc" "$4" >&2
  touch "$4/.unpacked"
}

mingw_cache_take() {
  if [ -f "$1/.complete" ]; then
    log "reusing $1"
    echo "$1"
    exit 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    log "run as root: the first build may add a deb-src entry and writes $cache"
    exit 1
  fi
  mkdir -p "$cache"
  exec 9>"$cache/$2"
  flock 9 # one source and build folder for every caller
  if [ -f "$1/.complete" ]; then echo "$1"; exit 0; fi
}
