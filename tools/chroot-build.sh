#!/usr/bin/env bash
# The package built the way Debian's build machines build it: in a clean
# bookworm chroot (debootstrap --variant=buildd) holding only the declared
# build dependencies, with its tests, as an unprivileged user, without
# network, /dev/pts or /dev/shm. Leaves the source and binary packages in
# OUT (the first argument) for lintian.
#
# The bare chroot is kept in $VORLIX_CACHE/chroot (default /var/cache/vorlix),
# the one with the build dependencies beside it, remade whenever
# debian/control changes. Each build runs on an overlay of the latter, so
# nothing it does stays.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
out=${1:?usage: chroot-build.sh OUT-DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
fail() { echo "chroot-build: FAIL: $*" >&2; exit 1; }
step() { printf 'chroot-build: %s (%ss)\n' "$1" "$SECONDS"; }

[ "$(id -u)" -eq 0 ] || fail "run as root: debootstrap, chroot and mount need it"
bash tools/setup.sh debootstrap dpkg-dev

cache=${VORLIX_CACHE:-/var/cache/vorlix}/chroot
base=$cache/bookworm-buildd
key=$(sha256sum debian/control | cut -c1-16)
deps=$cache/bookworm-deps-$key
mkdir -p "$cache"

# Debian's archive as this machine reaches it: the same mirrors, no other.
mirror() { # SUITE
  apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' |
    awk -v s="$1" '$2 == s { print $1; exit }'
}
main=$(mirror bookworm)
[ -n "$main" ] || fail "this machine has no bookworm archive in its apt sources"

# One cache user at a time: a second run waits, then reuses what the first made.
exec 9> "$cache/.lock"
flock 9

in_chroot() { # ROOT CMD... : a private mount namespace with /proc and the few devices a build uses
  local root=$1
  shift
  unshare --mount --net --pid --fork --propagation private bash -c '
    set -e
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount -t tmpfs -o mode=755,size=64k dev "$root/dev"
    for d in null zero full random urandom tty; do
      touch "$root/dev/$d"; mount --bind "/dev/$d" "$root/dev/$d"
    done
    ln -s /proc/self/fd "$root/dev/fd"
    exec chroot "$root" "$@"' in_chroot "$root" "$@"
}
in_chroot_net() { # as in_chroot, with this machine's network, for apt
  local root=$1
  shift
  unshare --mount --fork --propagation private bash -c '
    set -e
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    exec chroot "$root" "$@"' in_chroot "$root" "$@"
}

if [ ! -e "$base/.complete" ]; then
  step "making the bare chroot"
  rm -rf "$base" "$base.new"
  debootstrap --variant=buildd bookworm "$base.new" "$main" > "$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log" >&2; fail "debootstrap"; }
  {
    for suite in bookworm bookworm-updates bookworm-security; do
      uri=$(mirror "$suite")
      [ -z "$uri" ] || echo "deb $uri $suite main"
    done
  } > "$base.new/etc/apt/sources.list"
  echo 'APT::Install-Recommends "false";' > "$base.new/etc/apt/apt.conf.d/90buildd"
  in_chroot "$base.new" useradd --create-home --uid 2000 builder
  touch "$base.new/.complete"
  mv "$base.new" "$base"
fi

if [ ! -e "$deps/.complete" ]; then
  step "installing the build dependencies of this debian/control"
  rm -rf "$cache"/bookworm-deps-* 2> /dev/null || true
  cp -a "$base" "$deps.new"
  rm -f "$deps.new/.complete"
  cp /etc/resolv.conf "$deps.new/etc/resolv.conf"
  mkdir -p "$deps.new/tmp/control/debian"
  cp debian/control "$deps.new/tmp/control/debian/control"
  in_chroot_net "$deps.new" env DEBIAN_FRONTEND=noninteractive bash -c '
    apt-get update -q && apt-get dist-upgrade -y -q &&
    apt-get build-dep -y -q /tmp/control && apt-get clean' > "$cache/build-dep.log" 2>&1 ||
    { tail -30 "$cache/build-dep.log" >&2; rm -rf "$deps.new"; fail "apt-get build-dep"; }
  rm -rf "$deps.new/tmp/control"
  touch "$deps.new/.complete"
  mv "$deps.new" "$deps"
fi
step "chroot ready: $(basename "$deps")"

# The build itself on an overlay: the cached chroot stays as it is.
work=$(mktemp -d)
trap 'umount -R "$work/root" 2> /dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/upper" "$work/over" "$work/root"
mount -t overlay overlay -o "lowerdir=$deps,upperdir=$work/upper,workdir=$work/over" "$work/root"

version=$(dpkg-parsechangelog -S Version)
mkdir -p "$work/root/build/vorlix-$version"
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2> /dev/null | tar -xf - -C "$work/root/build/vorlix-$version"
chown -R 2000:2000 "$work/root/build"

jobs=${PACKAGE_JOBS:-$(nproc)}
step "dpkg-buildpackage with the tests, $jobs jobs"
in_chroot "$work/root" runuser -u builder -- env -i PATH=/usr/bin:/bin HOME=/nonexistent \
  LANG=C.UTF-8 SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}" \
  DEB_BUILD_OPTIONS="parallel=$jobs" bash -c "cd /build/vorlix-$version && dpkg-buildpackage -us -uc" \
  > "$out/build.log" 2>&1 || { tail -60 "$out/build.log" >&2; fail "dpkg-buildpackage in the chroot (log: $out/build.log)"; }
grep -E '^[0-9]+% tests passed|tests? skipped|Skipped|SKIP' "$out/build.log" | sed 's/^/chroot-build: /' || true
find "$work/root/build" -maxdepth 1 -type f -exec cp {} "$out/" \;
step "built in the chroot with the tests"
