#!/usr/bin/env bash
# The four programs' command lines, as users expect them: --help on standard output with exit
# 0, --version naming the product's version, an unknown option or a wrong number of arguments
# refused with one line of usage on standard error and exit 2, a failure exit 1. zembralo
# answers --help and --version without a terminal (stdin and stdout are not one here).
# Usage: command_line_test.sh <build-dir> <source-dir>
set -u
build=${1:?usage: command_line_test.sh <build-dir> <source-dir>}
source_dir=${2:?usage: command_line_test.sh <build-dir> <source-dir>}
version=$(sed -n 's/^project(zembralo VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# program | arguments | exit code | what stdout holds (grep -E; "" for nothing) | stderr lines
cases=(
  "zembralo|--help|0|^usage: zembralo|0"
  "zembralo|--version|0|^zembralo $version\$|0"
  "zembralo|-h|0|^usage: zembralo|0"
  "zembralo|--frob|2||1"
  "zembralo|extra|2||1"
  "vakdata|--help|0|^usage:|0"
  "vakdata|--version|0|^vakdata $version\$|0"
  "vakdata|help stat|0|^usage: vakdata stat|0"
  "vakdata|stat --help|0|^usage: vakdata stat|0"
  "vakdata||2||1"
  "vakdata|--frob|2||1"
  "vakdata|frob|2||1"
  "vakdata|stat|2||1"
  "vakdata|stat a.dat --frob|2||1"
  "vakdata|import --delimiter|2||1"
  "vakdata|dict $work/none.keys $work/out.xdf|1||1"
  "vakprint|--help|0|^Exit codes|0"
  "vakprint|--version|0|^vakprint $version\$|0"
  "vakprint|--frob|2||1"
  "vakprint|extra|2||1"
  "vakhelp|--help|0|^usage: vakhelp|0"
  "vakhelp|--version|0|^vakhelp $version\$|0"
  "vakhelp|--frob a b|2||1"
  "vakhelp|one.txt|2||1"
  "vakhelp|$work/none.txt $work/none.HLP|1||1"
  "vakhelp|-- $work/none.txt $work/none.HLP|1||1"
)

for case in "${cases[@]}"; do
  IFS='|' read -r program arguments code stdout_pattern stderr_lines <<<"$case"
  # shellcheck disable=SC2086  # the arguments are words
  "$build/$program" $arguments </dev/null >"$work/out" 2>"$work/err"
  got=$?
  what="$program $arguments"
  [ "$got" -eq "$code" ] || { echo "FAIL: $what: exit $got, expected $code" >&2; failures=$((failures + 1)); }
  if [ -n "$stdout_pattern" ]; then
    grep -qE -- "$stdout_pattern" "$work/out" ||
      { echo "FAIL: $what: stdout lacks /$stdout_pattern/: $(head -3 "$work/out")" >&2; failures=$((failures + 1)); }
  elif [ -s "$work/out" ]; then
    echo "FAIL: $what: wrote to stdout: $(head -3 "$work/out")" >&2
    failures=$((failures + 1))
  fi
  lines=$(wc -l <"$work/err")
  if [ "$code" -eq 2 ]; then
    # One line that names the problem and the usage.
    { [ "$lines" -eq 1 ] && grep -q "usage: $program" "$work/err"; } ||
      { echo "FAIL: $what: usage on stderr is not one line: $(cat "$work/err")" >&2; failures=$((failures + 1)); }
  elif [ "$stderr_lines" -eq 0 ] && [ "$lines" -ne 0 ]; then
    echo "FAIL: $what: wrote to stderr: $(cat "$work/err")" >&2
    failures=$((failures + 1))
  elif [ "$stderr_lines" -gt 0 ] && [ "$lines" -eq 0 ]; then
    echo "FAIL: $what: a failure without a message" >&2
    failures=$((failures + 1))
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "command_line_test: $failures check(s) failed" >&2
  exit 1
fi
echo "command_line_test: ${#cases[@]} cases passed"
