#!/usr/bin/env bash
# Makes the README's pictures from the print files that the golden runs check against the
# current program byte for byte (tests/golden/letters_cat.tmp and labels_9.tmp): the build's
# vakprint prints each to PDF and pdftoppm turns its first page into docs/letter.png and
# docs/labels.png. docs/pictures.sources keeps the print files' digests; the test run
# compares them (tests/tools/pictures_test.sh), so golden print files that change without new
# pictures fail it.
#   scripts/make_pictures.sh <build-dir> [<output-dir>]     (default: docs/ of the sources)
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 <build-dir> [<output-dir>]" >&2
  exit 1
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
vakprint="$(cd "$1" && pwd)/vakprint"
out=${2:-$source_dir/docs}
command -v pdftoppm >/dev/null || { echo "$0: pdftoppm (poppler-utils) is missing" >&2; exit 1; }
[[ -x $vakprint ]] || { echo "$0: $vakprint is not built" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# picture name : golden print file
for pair in letter:letters_cat labels:labels_9; do
  picture=${pair%%:*}
  golden=$source_dir/tests/golden/${pair##*:}.tmp
  cp "$golden" "$work/vakprint.tmp"
  VAKTMP="$work/" "$vakprint" >/dev/null
  # A4 at 80 dots per inch: 662 x 936 pixels, as wide as the README shows it.
  pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/vakprint.pdf" "$out/$picture"
done
(cd "$source_dir" && sha256sum tests/golden/letters_cat.tmp tests/golden/labels_9.tmp) \
  >"$out/pictures.sources"
echo "pictures in $out"
