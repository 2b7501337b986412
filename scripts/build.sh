#!/usr/bin/env bash
# build.sh DIR [cmake args...]: configures (once) and builds the tree in DIR with Ninja and ccache.
set -euo pipefail
dir="$1"
shift
root="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-6G}"
# Paths under the checkout hash as relative ones, so clones in other folders share the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
jobs="${DEMOLAB_JOBS:-$(nproc)}"
ninja -C "$root/$dir" -j "$jobs"
