#!/usr/bin/env bash
# Runs a command with a display of its own: Xvfb with GLX, drawn by Mesa's llvmpipe through the
# OpenGL scene graph (not Qt's software renderer, which cannot draw shader effects).
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl
unset QT_QUICK_BACKEND
exec xvfb-run -a -s '-screen 0 1600x1000x24 +extension GLX -nolisten tcp' "$@"
