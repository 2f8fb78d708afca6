# Sourced by the scripted end-to-end checks (tests/<folder>/*_test.sh, run with the build and
# source folders as arguments): `build` and `source_dir` as absolute paths, a temporary folder
# `tmp` removed at exit, and `check`, which runs a condition, says ok or FAIL and counts the
# failures. A script ends with `exit $((failures > 0))`.
build=$(cd "$1" && pwd)
source_dir=$(cd "${2:-$(dirname "${BASH_SOURCE[0]}")/../..}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
check() {  # check <description> <condition...>
  local what="$1"; shift
  if "$@"; then echo "ok   - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}
