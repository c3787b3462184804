# Sourced by the speech tests that run the real Whisper engine on the neural voices, with cvtool
# and the build folder as their arguments: sets top, cvtool, build, model (the smallest, which
# whisper-model.sh fetched), nv (the voices' tool), texts and work (a folder removed at exit), and
# exits 77 (skipped) where the voices or the model could not be fetched.
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
cvtool=$1 build=$2
"$top/tools/neural-voice/install" "$build" >/dev/null || exit $?
model=$(XDG_DATA_HOME=$build/whisper-models "$cvtool" models path whisper-tiny.en) || {
  echo "skipped: the smallest model is not fetched (the hub could not be reached)"; exit 77; }
nv=$build/neural-voice/neural-voice
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
texts=$top/tools/neural-voice/texts
