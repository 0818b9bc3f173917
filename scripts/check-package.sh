#!/usr/bin/env bash
# Builds the programs as released (Release, no tests), installs them into a
# staging folder and checks what a user's machine would get: every installed
# file, the desktop entry and metainfo as the validators see them, both manual
# pages rendered, the installed programs' versions, the menu launcher's folder,
# and the Debian package with its computed dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
id=$(sed -n 's/^set(MORVANE_APPLICATION_ID \(.*\))$/\1/p' CMakeLists.txt)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}

# The package's layout: /usr under a DESTDIR.
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
usr="$root/usr"
expected=(
  bin/morvane bin/morvane-cli libexec/morvane/morvane-start
  "$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")/morvane/morvane-png.so"
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg"
  share/man/man1/morvane.1.gz share/man/man1/morvane-cli.1.gz
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
  [ -s "$usr/$file" ] || fail "not installed: /usr/$file"
done
for program in bin/morvane bin/morvane-cli libexec/morvane/morvane-start; do
  [ -x "$usr/$program" ] || fail "not executable: /usr/$program"
done
for size in 16 24 32 48 64 128 256; do
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width x $height" = "$size x $size" ] || fail "the ${size}x${size} icon is $width x $height"
done

desktop-file-validate "$usr/share/applications/$id.desktop"
grep -qx "Exec=\"/usr/libexec/morvane/morvane-start\"" "$usr/share/applications/$id.desktop" ||
  fail "the desktop entry does not start the installed launcher"
grep -q 'exec "/usr/bin/morvane"' "$usr/libexec/morvane/morvane-start" ||
  fail "the launcher does not start the installed editor"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml"

for page in morvane morvane-cli; do
  rendered=$(MANWIDTH=80 man -l "$usr/share/man/man1/$page.1.gz" 2>"$work/man-warnings")
  [ ! -s "$work/man-warnings" ] || fail "man -l warns on $page(1): $(cat "$work/man-warnings")"
  grep -q "Morvane $version" <<<"$rendered" || fail "$page(1) does not name version $version"
  grep -q "EXIT STATUS" <<<"$rendered" || fail "$page(1) has no exit status"
done

[ "$("$usr/bin/morvane-cli" --version)" = "morvane-cli $version" ] || fail "morvane-cli --version"
[ "$(QT_QPA_PLATFORM=offscreen "$usr/bin/morvane" --version)" = "morvane $version" ] ||
  fail "morvane --version"
"$usr/bin/morvane-cli" sample "$work/demo" >/dev/null
"$usr/bin/morvane-cli" info --index "$work/demo/Staidx0.mul" --data "$work/demo/Statics0.mul" >/dev/null
# The picture commands load their PNG module from the installed library folder.
"$usr/bin/morvane-cli" render --index "$work/demo/Staidx0.mul" --data "$work/demo/Statics0.mul" \
  --radarcol "$work/demo/radarcol.mul" --out "$work/demo/map.png"
[ "$(od -An -c -j1 -N3 "$work/demo/map.png" | tr -d ' ')" = PNG ] || fail "render wrote no PNG file"

# A plain install under a prefix, to run the launcher as the menu would: it
# makes the Morvane folder in the documents folder and starts the editor there.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
grep -qx "Exec=\"$prefix/libexec/morvane/morvane-start\"" "$prefix/share/applications/$id.desktop" ||
  fail "the desktop entry does not follow --prefix"
home="$work/home"
mkdir -p "$home/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/Papers"' >"$home/.config/user-dirs.dirs"
started=$(HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=offscreen \
  "$prefix/libexec/morvane/morvane-start" --version)
[ "$started" = "morvane $version" ] || fail "the launcher did not start the editor: $started"
[ -d "$home/Papers/Morvane" ] || fail "the launcher did not make the documents folder's Morvane folder"

# The Debian package.
cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null
deb="$build/morvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no package $deb"
depends=$(dpkg-deb --field "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || fail "the package's dependencies were not computed: $depends"
contents=$(dpkg-deb --contents "$deb")
for file in "${expected[@]}"; do
  grep -q " ./usr/$file\$" <<<"$contents" || fail "not in the package: /usr/$file"
done
echo "check-package: $deb holds and validates every installed file"
