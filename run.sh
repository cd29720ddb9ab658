#!/usr/bin/env bash
# Installs what is missing, builds the release game and starts it. Extra arguments go to
# the game, e.g. ./run.sh --headless --frames 600
set -euo pipefail
cd "$(dirname "$0")"
# Setting up and building report on stderr, so stdout carries only what the game prints.
scripts/bootstrap >&2
cmake --preset release >/dev/null
cmake --build --preset release --target ruinbox -j"$(nproc)" >&2
exec build/release/app/ruinbox "$@"
