#!/usr/bin/env bash
# fuzz/run.sh [SECONDS] [libFuzzer options...]: builds the decoder's fuzzer with clang (libFuzzer,
# ASan, UBSan) into build-fuzz/ and runs it for SECONDS (default 600) on fuzz/corpus/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift || true
out="$root/build-fuzz"
mkdir -p "$out" "$root/fuzz/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" "$root/fuzz/fuzz_decode.cpp" "$root/src/platform/net/Protocol.cpp" -o "$out/fuzz_decode"
# Seeds: encoded messages of most kinds, so the fuzzer starts inside the schemas.
clang++ -std=c++20 -O1 -I"$root/src" "$root/fuzz/make_seeds.cpp" "$root/src/platform/net/Protocol.cpp" \
    -o "$out/make_seeds"
"$out/make_seeds" "$root/fuzz/corpus"
mkdir -p "$out/corpus-work"
exec "$out/fuzz_decode" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=5 -max_len=16384 \
    "$@" "$out/corpus-work" "$root/fuzz/corpus"
