#!/usr/bin/env bash
# Turns a release folder into the static layout the program downloads from:
# each file at its path, its minisign signature beside it (<file>.minisig),
# and index.txt (path, version, size, SHA-256 of every file) with its own
# signature. Serve the output folder from any HTTPS web server and build the
# program with -DTAMVO_DOWNLOAD_SERVER=https://host[/folder] and
# -DTAMVO_UPDATE_PUBLIC_KEY=<the RW... line of minisign.pub>.
#
#   scripts/publish-release.sh -s minisign.key [-W] [-v release] RELEASE_DIR OUT_DIR
#
# RELEASE_DIR holds the files under their server paths and release.txt, one
# "path version" line per file, for example
#   upfile/tamvoutil.exe    1.4.2
#   help/tamvo.chm          2026.12
#   zipcode/Zipcode.tsv     2026.11
#   holidays/holidays.json  2027.1
# (holidays.json carries the same "version" inside). The trusted comment of
# each signature is "file:<name> version:<version> size:<bytes>": the program
# refuses a file whose signature names another file, an older version than
# the one installed, or another size.
#
# -W: the secret key has no password (minisign -G -W); otherwise the password
# is asked once and handed to minisign for every file.
# OUT_DIR must not exist yet; it appears whole at the end.
set -euo pipefail

usage() { echo "usage: $0 -s SECRET_KEY [-W] [-v RELEASE] RELEASE_DIR OUT_DIR" >&2; exit 2; }
key="" nopass=0 release="$(date -u +%Y%m%d%H%M)"
while getopts "s:Wv:" o; do
    case "$o" in
        s) key="$OPTARG" ;;
        W) nopass=1 ;;
        v) release="$OPTARG" ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] && [ -n "$key" ] || usage
src="$1" out="$2"
command -v minisign >/dev/null || { echo "minisign is not installed (Debian: apt-get install minisign)" >&2; exit 1; }
[ -f "$key" ] || { echo "no secret key: $key" >&2; exit 1; }
[ -f "$src/release.txt" ] || { echo "no $src/release.txt" >&2; exit 1; }
[ ! -e "$out" ] || { echo "$out exists already" >&2; exit 1; }
[[ "$release" =~ ^[0-9]+(\.[0-9]+)*$ ]] || { echo "release must be numbers and dots: $release" >&2; exit 1; }

password=""
if [ "$nopass" -eq 0 ]; then
    read -r -s -p "Password of $key: " password
    echo >&2
fi
sign() { # file trusted-comment
    if [ "$nopass" -eq 1 ]; then
        minisign -S -s "$key" -m "$1" -x "$1.minisig" -c "tamvo release $release" -t "$2" >/dev/null
    else
        printf '%s\n' "$password" | minisign -S -s "$key" -m "$1" -x "$1.minisig" -c "tamvo release $release" -t "$2" >/dev/null
    fi
}

tmp="$(mktemp -d "$(dirname "$out")/.publish.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
index="$tmp/index.txt"
: > "$index"
while read -r path version rest; do
    [ -z "${path:-}" ] || [[ "$path" == \#* ]] && continue
    [ -z "${rest:-}" ] || { echo "release.txt: one path and one version a line: $path $version $rest" >&2; exit 1; }
    [[ "$path" =~ ^[A-Za-z0-9_][A-Za-z0-9_./-]*$ && "$path" != *..* ]] || { echo "bad path: $path" >&2; exit 1; }
    [[ "$version" =~ ^[0-9]+(\.[0-9]+)*$ ]] || { echo "bad version of $path: $version" >&2; exit 1; }
    [ -f "$src/$path" ] || { echo "missing file: $src/$path" >&2; exit 1; }
    name="$(basename "$path")"
    if [ "$name" = "holidays.json" ]; then
        inside="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["version"])' "$src/$path")"
        [ "$inside" = "$version" ] || { echo "$path says version $inside, release.txt $version" >&2; exit 1; }
    fi
    mkdir -p "$tmp/$(dirname "$path")"
    cp "$src/$path" "$tmp/$path"
    size="$(stat -c %s "$tmp/$path")"
    sign "$tmp/$path" "file:$name version:$version size:$size"
    printf '%s %s %s %s\n' "$path" "$version" "$size" "$(sha256sum "$tmp/$path" | cut -d' ' -f1)" >> "$index"
    echo "signed $path $version ($size bytes)"
done < "$src/release.txt"
[ -s "$index" ] || { echo "release.txt names no file" >&2; exit 1; }
sign "$index" "file:index.txt version:$release size:$(stat -c %s "$index")"
chmod -R a+rX "$tmp"
mv "$tmp" "$out"
trap - EXIT
echo "layout written to $out (release $release)"
