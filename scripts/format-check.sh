#!/usr/bin/env bash
# format-check.sh [FILE...]: lists the C++ files of the tree (or the given ones) that differ from
# the repository's .clang-format, and fails when there is one. Fast: nothing is built, and the
# files are checked in parallel batches. Fix a listed file with `clang-format -i FILE`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if ! command -v clang-format >/dev/null; then
  echo "format-check: clang-format is not installed (scripts/deps.sh installs it)" >&2
  exit 2
fi

if [ $# -gt 0 ]; then
  files=()
  for f in "$@"; do
    case "$f" in *.cpp | *.h | *.hpp | *.cc) [ -f "$f" ] && files+=("$f") ;; esac
  done
else
  # Tracked and new files alike, but nothing ignored (build folders).
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.cc' |
                       while read -r f; do [ -f "$f" ] && echo "$f"; done)
fi
[ ${#files[@]} -eq 0 ] && exit 0

jobs="${DEMOLAB_JOBS:-$(nproc)}"
# --dry-run -Werror reports "<file>:<line>:<col>: error: code should be clang-formatted" per change.
differ=$(printf '%s\0' "${files[@]}" |
         xargs -0 -n 16 -P "$jobs" clang-format --dry-run -Werror --ferror-limit=1 2>&1 >/dev/null |
         sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u || true)

if [ -n "$differ" ]; then
  count=$(printf '%s\n' "$differ" | wc -l)
  echo "format-check: $count of ${#files[@]} files differ from .clang-format:"
  printf '  %s\n' $differ
  echo "format-check: run clang-format -i on them"
  exit 1
fi
echo "format-check: ${#files[@]} files match .clang-format"
