#!/usr/bin/env bash
# Makes the README's pictures from the print files that the golden runs check against the
# current program byte for byte (tests/golden/letters_cat.tmp, labels_9.tmp and
# labels_avery_l7160.tmp): the build's vakprint prints each to PDF (the sheet of labels with
# the labels' outlines) and pdftoppm turns its first page into docs/letter.png, docs/labels.png
# and docs/labels_avery_l7160.png. docs/pictures.sources keeps the print files' digests; the test run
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

goldens=(letters_cat labels_9 labels_avery_l7160)
# picture name : golden print file : vakprint's options
for entry in letter:letters_cat: labels:labels_9: labels_avery_l7160:labels_avery_l7160:--outlines; do
  IFS=: read -r picture golden options <<<"$entry"
  cp "$source_dir/tests/golden/$golden.tmp" "$work/vakprint.tmp"
  # shellcheck disable=SC2086  # the options are one word or none
  VAKTMP="$work/" "$vakprint" $options >/dev/null
  # A4 at 80 dots per inch: 662 x 936 pixels, as wide as the README shows it.
  pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/vakprint.pdf" "$out/$picture"
done
(cd "$source_dir" && for golden in "${goldens[@]}"; do sha256sum "tests/golden/$golden.tmp"; done) \
  >"$out/pictures.sources"
echo "pictures in $out"
