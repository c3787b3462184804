#!/usr/bin/env bash
# Installs the studio into a scratch prefix and checks that the program, its desktop entry and
# its icon land where the freedesktop specifications look, and that the entry validates.
set -euo pipefail
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --component studio --prefix "$prefix" >/dev/null
for file in bin/corvane share/applications/app.corvane.mac.desktop share/icons/hicolor/scalable/apps/app.corvane.mac.svg; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ -x "$prefix/bin/corvane" ] || { echo "the program is not executable"; exit 1; }
entry=$prefix/share/applications/app.corvane.mac.desktop
grep -qx 'Exec=corvane' "$entry" && grep -qx 'Icon=app.corvane.mac' "$entry" || { echo "entry does not name the program and icon"; exit 1; }
if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is missing (desktop-file-utils)"; exit 1
fi
out=$(desktop-file-validate "$entry" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "$out"; exit 1; }
echo "installed and valid"
