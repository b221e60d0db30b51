#!/usr/bin/env bash
# Formats the C and C++ sources git tracks with .clang-format (Debian's clang-format).
#   scripts/format.sh            rewrites the files in place
#   scripts/format.sh --check    changes nothing; lists the files that would change and
#                                exits 1 when there are any
#   scripts/format.sh [--check] FILE...   only those files
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [[ "${1:-}" == "--check" ]]; then
  check=1
  shift
fi

CLANG_FORMAT=${CLANG_FORMAT:-}
if [[ -z "$CLANG_FORMAT" ]]; then
  for candidate in clang-format clang-format-19 clang-format-18 clang-format-17 clang-format-16 clang-format-15 \
                   clang-format-14; do
    if command -v "$candidate" >/dev/null; then
      CLANG_FORMAT=$candidate
      break
    fi
  done
fi
if [[ -z "$CLANG_FORMAT" ]]; then
  echo "format.sh: clang-format not found (apt-get install clang-format)" >&2
  exit 2
fi

if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
fi

if [[ $check -eq 0 ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 50 "$CLANG_FORMAT" -i --style=file
  exit 0
fi

# One clang-format per file, several at a time; each prints the name of a file it would change.
export CLANG_FORMAT
changed=$(printf '%s\0' "${files[@]}" |
  xargs -0 -r -P "$(nproc)" -n 1 sh -c '"$CLANG_FORMAT" --style=file "$1" | cmp -s "$1" - || echo "$1"' sh | sort)
if [[ -n "$changed" ]]; then
  echo "$changed"
  exit 1
fi
exit 0
