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
[ -s "$dir/home/narvel.db" ] || { echo "FAIL: narvel.db was not made"; exit 1; }
grep -q "^Driver=" "$dir/home/odbc.ini" || { echo "FAIL: the data source Narvel was not registered"; exit 1; }
grep -qi "^File1=Narvel" "$dir/home/narvel.INI" || { echo "FAIL: Narvel is not first in the recent list"; exit 1; }
# The history file goes with the program.
[ -z "$(ls -A "$dir/tmp")" ] || { echo "FAIL: left in TMPDIR: $(ls -A "$dir/tmp")"; exit 1; }
echo "narvel session: connected to the embedded default and ran the sample"
