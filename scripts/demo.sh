#!/bin/sh
# The demonstration: writes a sample classic dump and a sample Data Pump dump
# with the test generator, converts each into the embedded database with
# qrtoagent, and prints the tables and row counts read back with sqlite3.
# Everything it writes goes to BUILD_DIR/demo/, emptied first, which also
# receives expdat.dmp, the dump the README's quick start converts.
#
#   scripts/demo.sh [BUILD_DIR]     (default: build)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
dumpgen="$build/bin/dumpgen"
agent="$build/bin/qrtoagent"
work="$build/demo"

for tool in "$dumpgen" "$agent"; do
  [ -x "$tool" ] || { echo "demo: $tool is not built" >&2; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "demo: the sqlite3 shell is not installed" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

# The demo's own settings: the embedded engine, whatever the user's say.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/tessaly"
printf '[Software\\Morrowgate\\Tessaly]\noci_library=embedded\n' >"$XDG_CONFIG_HOME/tessaly/settings.ini"
chmod 600 "$XDG_CONFIG_HOME/tessaly/settings.ini"

# A few tables: keys, indexes, defaults and national names (keys), every
# column type with 38-digit numbers, dates, NULLs, national text, a CLOB and
# a BLOB (types), and larger LOBs (lobs).
demo_parts() {  # format
  echo keys types lobs
}

demo_dump() {  # format file part
  case "$3" in
    types) "$dumpgen" --format="$1" --preset=types --tables=ALL_TYPES --rows=5 --out="$work/$2-types.dmp" >/dev/null ;;
    *) "$dumpgen" --format="$1" --preset="$3" --rows=5 --out="$work/$2-$3.dmp" >/dev/null ;;
  esac
}

# One line of the table of counts: the name padded to 20 columns as the
# terminal shows it (printf pads bytes: CAFÉ would stand one column short;
# an East Asian wide character takes two columns, a combining mark none).
count_row() {  # table rows
  printf '%s\n' "$1" | ROWS=$2 perl -CS -ne '
    chomp;
    my $width = length($_);
    $width += () = /[\x{1100}-\x{115F}\x{2E80}-\x{A4CF}\x{AC00}-\x{D7A3}\x{F900}-\x{FAFF}\x{FE30}-\x{FE4F}\x{FF00}-\x{FF60}\x{FFE0}-\x{FFE6}\x{20000}-\x{3FFFD}]/g;
    $width -= () = /[\x{0300}-\x{036F}\x{200B}-\x{200F}]/g;
    my $rows = $ENV{ROWS};
    printf "   %s%s %s %s\n", $_, " " x ($width < 20 ? 20 - $width : 0), $rows, $rows == 1 ? "row" : "rows";
  '
}

convert() {  # label format
  db="$work/$1.db"
  echo "== $1 dump ($2) -> $db"
  for part in $(demo_parts "$2"); do
    demo_dump "$2" "$1" "$part"
    # Each part adds its own tables to the same database file.
    if [ "$part" = keys ]; then
      echo "-- this dump holds what cannot arrive as it is: a column named R&D, which a target name"
      echo "-- cannot hold, and in the classic form a descending index, which the classic reader does"
      echo "-- not read; the run names each and ends with status 2, as for anything not kept as it was"
    fi
    status=0
    "$agent" --src="$work/$1-$part.dmp" --dest="$db" --user=demo --mode=1 || status=$?
    echo "-- exit status $status (0: everything the dump held arrived)"
  done
  echo "-- tables and rows read back with sqlite3:"
  for table in $(sqlite3 "$db" "select name from sqlite_master where type='table' and name not like '\_tessaly\_%' escape '\' order by name"); do
    quoted=$(printf '%s' "$table" | sed 's/"/""/g')
    count_row "$table" "$(sqlite3 "$db" "select count(*) from \"$quoted\"")"
  done
  echo
}

convert classic classic
convert datapump datapump
# The quick start's dump: DEPT, EMP, BONUS and SALGRADE, which arrive whole.
"$dumpgen" --preset=sample --out="$work/expdat.dmp" >/dev/null
echo "The dumps and databases are in $work; the quick start converts $work/expdat.dmp"
