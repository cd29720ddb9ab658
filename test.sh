#!/usr/bin/env bash
# Installs what is missing, builds everything (tests and benchmarks) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
# Benchmarks are not tests, but each runs once briefly so they keep working.
scripts/smoke-benchmarks build/release/bench
ctest --preset release -j"$(nproc)"
