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

status=0
for f in "${files[@]}"; do
  if ! "$CLANG_FORMAT" --style=file "$f" | cmp -s "$f" -; then
    echo "$f"
    status=1
  fi
done
exit $status
