#!/usr/bin/env bash
# Runs every test against a PostgreSQL server: installs what is missing,
# builds, starts a throw-away cluster on a socket, runs the suite, stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMVO_BUILD_TESTS=ON
cmake --build build -j"$(nproc)"
cluster=$(mktemp -d /tmp/tamvo-pg.XXXXXX)
chmod 755 "$cluster"
trap 'bash scripts/pg-cluster.sh stop "$cluster"; rm -rf "$cluster"' EXIT
bash scripts/pg-cluster.sh start "$cluster" >/dev/null
export TAMVO_TEST_PGHOST="$cluster"
export TAMVO_TEST_PGUSER=postgres
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
