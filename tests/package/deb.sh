#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and starts the
# program there offscreen: it must declare its dependencies, ship its desktop
# entry, and keep its data in the user's data folder, not beside itself.
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/tamvo-deb.XXXXXX)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/tamvo_*.deb)
info=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libqt6sql6-sqlite fonts-nanum libsodium libzip libcurl; do
  grep -q "$need" <<<"$info" || fail "Depends lacks $need: $info"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/lib/tamvo/tamvo" ] || fail "no program in /usr/lib/tamvo"
[ "$(readlink "$root/usr/bin/tamvo")" = "../lib/tamvo/tamvo" ] || fail "no link in /usr/bin"
grep -q '^Name\[ko\]=' "$root/usr/share/applications/tamvo.desktop" || fail "desktop entry has no Korean name"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/tamvo.svg" ] || fail "no icon"

home="$work/home"
mkdir -p "$home"
env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$work" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/tamvo" >"$work/run.log" 2>&1 &
pid=$!
data="$home/.local/share/Tamvo/Data/Tamvo.sqlite"
for _ in $(seq 1 600); do
  [ -f "$data" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/run.log"; fail "the program ended before making its data"; }
  sleep 0.1
done
[ -f "$data" ] || { cat "$work/run.log"; fail "no data in the user's data folder"; }
[ ! -e "$root/usr/lib/tamvo/Data" ] || fail "data written beside the installed program"
[ ! -e "$root/usr/lib/tamvo/Tamvo.ini" ] || fail "settings written beside the installed program"
echo "package ok: $(basename "$deb")"
