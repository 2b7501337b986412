#!/usr/bin/env bash
# fuzz/run_maptext.sh [SECONDS] [libFuzzer options...]: builds the map text reader's fuzzer with
# clang (libFuzzer, ASan, UBSan) into build-fuzz/ and runs it for SECONDS (default 600).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift || true
out="$root/build-fuzz"
mkdir -p "$out/maptext-work" "$root/fuzz/maptext-corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" "$root/fuzz/fuzz_maptext.cpp" "$root/src/game/MapText.cpp" \
    "$root/src/platform/core/Assert.cpp" -o "$out/fuzz_maptext"
exec "$out/fuzz_maptext" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=5 -max_len=8192 \
    "$@" "$out/maptext-work" "$root/fuzz/maptext-corpus"
