#!/usr/bin/env bash
# sweep.sh [options]: plays random scenarios on the sanitizer build and fails on the first sign of
# trouble (crash, sanitizer report, hang, runaway memory, error line, non-zero exit).
#   scripts/sweep.sh --ci                    the short fixed sweep of ./test
#   scripts/sweep.sh --count 2000 --seed 1   a long sweep
#   scripts/sweep.sh --replay 17             one seed again, with all it printed
# Builds build-asan first unless another game is given (--demolab) or only a scenario is printed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=1
for a in "$@"; do
  case "$a" in
    --demolab|--demolab=*|--print|--print=*|-h|--help) build=0 ;;
  esac
done
if [ "$build" = 1 ] && [ -z "${SWEEP_NO_BUILD:-}" ]; then
  "$root/scripts/build.sh" build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMOLAB_SANITIZE=ON \
    -DDEMOLAB_BENCH=OFF >/dev/null
fi
exec python3 "$root/tools/sweep/sweep.py" "$@"
