#!/usr/bin/env bash
# Installs the studio into a scratch prefix and checks what an installation holds: the programs,
# the private libraries, the Whisper engine, the modules loaded on first use, the desktop
# entry, the icon in every size and the AppStream metainfo where the freedesktop specifications
# look, each valid; that no installed file names the build or source folder; and that the
# installed programs start from there.
set -euo pipefail
cmake=$1 build=$2 source=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --component studio --prefix "$prefix" >/dev/null
fail() { echo "$*"; exit 1; }
for file in bin/corvane bin/cvtool bin/stagetool bin/ostrel share/applications/app.corvane.Corvane.desktop \
    share/icons/hicolor/scalable/apps/app.corvane.Corvane.svg share/metainfo/app.corvane.Corvane.metainfo.xml \
    share/doc/corvane/copyright share/doc/corvane/changelog.Debian.gz; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
for size in 16 24 32 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/app.corvane.Corvane.png
  [ -e "$icon" ] || fail "no icon of $size pixels"
  # A PNG's width and height are its bytes 17 to 24.
  [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')" = " 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
    fail "the $size-pixel icon is not $size by $size"
done
private=$(find "$prefix" -type d -path '*/lib*/corvane' | head -n 1)
[ -n "$private" ] || fail "no private library folder"
ls "$private"/libcorvane-whisper-*.so >/dev/null 2>&1 || fail "no build of the Whisper engine in $private"
ls "$private"/libTandry.so.* >/dev/null 2>&1 || ls "$private"/libTandry.so >/dev/null 2>&1 || fail "no SDK library in $private"
# The modules the programs load by name on first use: the photo cut-out (OpenCV and the hundred
# libraries under it), the PDF text (poppler, NSS, libtiff...), FFmpeg (seventy libraries with its
# codecs), libcurl (LDAP, Kerberos, SSH...), the HEIF reader (libheif and its decoders), FFTW,
# libsoxr, LAME, PipeWire, libjpeg, libzip and CLD2.
modules="cutout pdf ffmpeg curl heif fftw soxr lame pipewire jpeg zip cld2"
for module in $modules; do
  [ -e "$private/libcorvane-$module.so" ] || fail "no $module module in $private"
done
for program in corvane cvtool stagetool ostrel; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not executable"
done

entry=$prefix/share/applications/app.corvane.Corvane.desktop
grep -qx 'Exec=corvane' "$entry" && grep -qx 'Icon=app.corvane.Corvane' "$entry" || fail "entry does not name the program and icon"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (desktop-file-utils)"
out=$(desktop-file-validate "$entry" 2>&1) || fail "$out"
[ -z "$out" ] || fail "$out"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (appstream)"
out=$(appstreamcli validate --no-net --explain "$prefix/share/metainfo/app.corvane.Corvane.metainfo.xml" 2>&1) || fail "$out"

# Paths of the build or the checkout would not exist on another computer.
for folder in "$(cd "$build" && pwd -P)" "$(cd "$source" && pwd -P)"; do
  named=$(grep -rlF "$folder" "$prefix" || true)
  [ -z "$named" ] || fail "installed files name $folder: $named"
done

# The programs start from the installation alone (the run path names the prefix configured, so the
# scratch one is given to the loader).
export LD_LIBRARY_PATH=$private
"$prefix/bin/corvane" --version | grep -qx 'Corvane [0-9.]*' || fail "corvane --version does not answer"
"$prefix/bin/cvtool" --help | grep -q '^usage:' || fail "cvtool --help does not answer"
"$prefix/bin/ostrel" --version | grep -q '^ostrel ' || fail "ostrel --version does not answer"
# What the modules link comes with them, never with a start of the studio or cvtool; each module
# finds what it links. (On Debian 13 Qt's network library brings libcurl-gnutls through libproxy:
# Qt's, not the curl module's libcurl.)
for program in corvane cvtool; do
  linked=$(ldd "$prefix/bin/$program" |
    grep -o 'lib\(opencv\|poppler\|avcodec\|curl\.\|heif\|fftw3f\|soxr\.\|mp3lame\|pipewire\|jpeg\|zip\.\|cld2\)[^ ]*' |
    tr '\n' ' ' || true)
  [ -z "$linked" ] || fail "$program loads a module's libraries as it starts: $linked"
done
for module in $modules; do
  ! ldd "$private/libcorvane-$module.so" | grep -q 'not found' || fail "the $module module lacks a library"
done
# Every library the installed files load by name is declared by the package: the lists of
# packaging/ stand for the package's fields (dpkg-shlibdeps adds what is linked). One left out is
# found and named.
lines() { grep -v '^#' "$source/packaging/$1" | paste -sd ,; }
control=$prefix/control
printf 'Package: corvane\nDepends: %s\nRecommends: %s\nSuggests: %s\n' \
  "$(lines runs.txt)" "$(lines recommends.txt)" "$(lines suggests.txt)" >"$control"
out=$("$source/scripts/package-sonames" --tree "$prefix" "$control" 2>&1) || fail "$out"
grep -qx 'libsecret-1.so.0: libsecret-1-0' <<<"$out" || fail "libTandry's keyring library is not among those loaded by name: $out"
sed -i 's/,libsecret-1-0//' "$control"
out=$("$source/scripts/package-sonames" --tree "$prefix" "$control" 2>&1) && fail "an undeclared libsecret-1-0 passed: $out"
grep -q '^libsecret-1.so.0 (loaded by name in .*/libTandry.so' <<<"$out" || fail "the undeclared library is not named: $out"
echo "installed and valid"
