#!/usr/bin/env bash
# Runs a command with a display of its own: Xvfb with GLX, drawn by Mesa's llvmpipe through the
# OpenGL scene graph (not Qt's software renderer, which cannot draw shader effects).
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl
# llvmpipe draws in the render thread itself rather than in threads of its own, one a core: window
# tests run side by side, one a core, and its threads cost a fifth more processor time than they
# save in wall time.
export LP_NUM_THREADS=0
# Its compiled shaders are kept where this user's are, whatever cache folder the test then gives
# the program: the studio started anew in every test would otherwise compile the same ones each
# time.
export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/mesa_shader_cache}
unset QT_QUICK_BACKEND
# Window tests run side by side: each starts its search for a free display at a number of its
# own, so two of them do not race for the same one.
exec xvfb-run -a -n $((100 + $$ % 800)) -s '-screen 0 1600x1000x24 +extension GLX -nolisten tcp' "$@"
