#!/usr/bin/env bash
# Every manual page under man/ renders without a single groff warning, has the sections a
# reader looks for, and names a page in SEE ALSO only when it is one of ours or the system
# has it. The pages are built (compressed) into the build folder for installing.
# Usage: man_pages_test.sh <build-dir> <source-dir>
set -u
build=${1:?usage: man_pages_test.sh <build-dir> <source-dir>}
source_dir=${2:?usage: man_pages_test.sh <build-dir> <source-dir>}
if ! command -v groff >/dev/null 2>&1; then
  echo "FAIL: groff is not installed (scripts/setup.sh packages test)" >&2
  exit 1
fi
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# page | sections it must have
cases=(
  "zembralo.1|NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES|EXIT STATUS|EXAMPLES|SEE ALSO"
  "vakdata.1|NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES|EXIT STATUS|EXAMPLES|SEE ALSO"
  "vakprint.1|NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES|EXIT STATUS|EXAMPLES|SEE ALSO"
  "vakhelp.1|NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES|EXIT STATUS|EXAMPLES|SEE ALSO"
  "zembralo.5|NAME SYNOPSIS DESCRIPTION ENVIRONMENT FILES|EXAMPLES|SEE ALSO"
  "zembralo-start.1|NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES|EXIT STATUS|EXAMPLES|SEE ALSO"
)
ours=" zembralo(1) vakdata(1) vakprint(1) vakhelp(1) zembralo(5) zembralo-start(1) "

for case in "${cases[@]}"; do
  page=${case%%|*}
  file=$source_dir/man/$page
  [ -f "$file" ] || { fail "$page is missing"; continue; }
  warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "$page: groff says: $warnings"
  IFS='|' read -ra sections <<<"${case#*|}"
  for group in "${sections[@]}"; do
    # A group of words is a list of one-word sections, except a section named with a blank.
    if [[ $group == *" "* && $group != "EXIT STATUS" && $group != "SEE ALSO" ]]; then
      read -ra names <<<"$group"
    else
      names=("$group")
    fi
    for name in "${names[@]}"; do
      grep -qx "\.SH \"\?$name\"\?" "$file" || fail "$page has no $name section"
    done
  done
  # Pages named in SEE ALSO exist.
  for ref in $(sed -n '/^\.SH "\?SEE ALSO/,/^\.SH/p' "$file" | sed -n 's/^\.BR \([a-z0-9_-]*\) (\([1-8]\)).*/\1(\2)/p'); do
    if [[ $ours != *" $ref "* ]]; then
      name=${ref%(*}
      section=${ref#*(}
      ! command -v man >/dev/null 2>&1 || man -w "${section%)}" "$name" >/dev/null 2>&1 ||
        fail "$page: SEE ALSO names $ref, which is not installed here"
    fi
  done
  [ -s "$build/man/$page.gz" ] || fail "$page was not compressed into $build/man/"
done

if [ "$failures" -gt 0 ]; then
  echo "man_pages_test: $failures check(s) failed" >&2
  exit 1
fi
echo "man_pages_test: ${#cases[@]} pages render without warnings"
