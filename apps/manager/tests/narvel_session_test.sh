#!/usr/bin/env bash
# tools/run-main's session on an Xvfb display with an empty settings folder
# and ODBC user file: the real X input connects narvel to its embedded default
# (narvel.db made, "Narvel" first in the recent list), the sample runs and the
# screenshots are written. Says SKIP and succeeds without xvfb-run or xdotool.
set -euo pipefail
root=$1 build=$2
for tool in xvfb-run xdotool xwd; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/out" "$dir/tmp"
KV_HOME=$dir/home ODBCINI=$dir/home/odbc.ini TMPDIR=$dir/tmp KV_BUILD_DIR=$build \
  xvfb-run -a -s "-screen 0 1024x768x24" "$root/tools/narvel-session" "$dir/out"
for f in narvel-logo.png narvel-start.png narvel-select.png narvel-connected.png narvel.png; do
  [ -s "$dir/out/$f" ] || { echo "FAIL: no $f"; exit 1; }
done
# What the screenshots show, at points of a 1024x768 screen: the logo's blue
# in the middle; then the main frame's active caption; connected, the SQL
# Window's caption active in the middle row of the three tiled windows.
see() {
  local got
  got=$("$root/tools/png-pixel" "$dir/out/$1" "$2" "$3")
  [ "$got" = "$4" ] || { echo "FAIL: $1 at $2,$3 shows $got, not $4 ($5)"; exit 1; }
}
see narvel-logo.png 400 320 000080 "the logo"
see narvel-start.png 200 8 000080 "the main frame's caption"
see narvel-connected.png 300 304 000080 "the SQL Window's caption"
see narvel-connected.png 300 78 FFFFFF "the Data Objects window's caption, inactive"
[ -s "$dir/home/narvel.db" ] || { echo "FAIL: narvel.db was not made"; exit 1; }
grep -q "^Driver=" "$dir/home/odbc.ini" || { echo "FAIL: the data source Narvel was not registered"; exit 1; }
grep -qi "^File1=Narvel" "$dir/home/narvel.INI" || { echo "FAIL: Narvel is not first in the recent list"; exit 1; }
# The history file goes with the program.
[ -z "$(ls -A "$dir/tmp")" ] || { echo "FAIL: left in TMPDIR: $(ls -A "$dir/tmp")"; exit 1; }
echo "narvel session: connected to the embedded default and ran the sample"
