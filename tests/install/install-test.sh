#!/bin/sh
# Installs a build into a temporary prefix and runs the installed program
# from an empty directory: what was installed (the documents too), --help,
# --version, the table folder named in the environment, the manual pages,
# a scripted Level 2 run on the installed tables, an installed example
# run as the User's Guide says, and the table tool's nuclide-file on the
# installed tables.
#   install-test.sh BUILD_DIR CMAKE
set -eu
build=$1
cmake=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/talven-install-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || {
  cat "$tmp/install.log" >&2
  fail "cmake --install failed"
}
talven=$prefix/bin/talven
share=$prefix/share/talven/tables
[ -x "$talven" ] || fail "bin/talven not installed"
[ -x "$prefix/bin/talven-tables" ] || fail "bin/talven-tables not installed"
tables="NUCS INDX TABLE2 TABLE3 TABLE7 TABLE21 TABLE22 TABLEC5 TABLEC6 TABLEB2 HALFLIFE TREE XMPTCON XMPTPOS TABLEL4"
for t in $tables; do
  cmp -s "$build/run/$t.DAT" "$share/$t.DAT" || fail "$t.DAT not installed as built"
done
for notice in "$source"/tables/*.md "$source"/tables/LICENSE*; do
  [ -f "$notice" ] || continue
  cmp -s "$notice" "$share/$(basename "$notice")" || fail "$(basename "$notice") not installed beside the tables"
done
[ -f "$share/PROVENANCE.md" ] || fail "PROVENANCE.md not installed"
for page in talven talven-tables; do
  [ -f "$prefix/share/man/man1/$page.1" ] || fail "man page $page.1 not installed"
  if command -v man >/dev/null 2>&1; then
    MANWIDTH=80 man -l --warnings "$prefix/share/man/man1/$page.1" >"$tmp/$page.txt" 2>"$tmp/$page.err" ||
      fail "man -l $page.1 failed"
    [ ! -s "$tmp/$page.err" ] || { cat "$tmp/$page.err" >&2; fail "man -l $page.1 warns"; }
    grep -q "^NAME" "$tmp/$page.txt" || fail "man -l $page.1 shows no NAME section"
  fi
done

# The User's Guide with its appendix and example pages, the examples and
# the table source format, in share/doc/talven, as in the source tree.
docs=$prefix/share/doc/talven
for f in "$source"/doc/*.md; do
  cmp -s "$f" "$docs/$(basename "$f")" || fail "doc/$(basename "$f") not installed in share/doc/talven"
done
[ -f "$docs/users-guide.md" ] || fail "users-guide.md not installed"
[ -f "$docs/nuclides.md" ] || fail "nuclides.md not installed"
cmp -s "$source/tools/tables/FORMAT.md" "$docs/FORMAT.md" || fail "FORMAT.md not installed in share/doc/talven"
(cd "$source/examples" && find . -type f | sort) >"$tmp/examples.src"
(cd "$docs/examples" && find . -type f | sort) >"$tmp/examples.inst"
cmp -s "$tmp/examples.src" "$tmp/examples.inst" || fail "examples/ not installed whole in share/doc/talven/examples"
grep -q "users-guide.md" "$tmp/talven.txt" 2>/dev/null || ! command -v man >/dev/null 2>&1 ||
  fail "man talven does not name the User's Guide"
grep -q "share/doc/talven/FORMAT.md" "$tmp/talven-tables.txt" 2>/dev/null || ! command -v man >/dev/null 2>&1 ||
  fail "man talven-tables does not name the installed FORMAT.md"

mkdir "$tmp/work"
cd "$tmp/work"

"$talven" --help >help.out || fail "--help exit status $?"
grep -q "^usage: talven \[--answers FILE\] \[--record FILE\] \[--results FILE.csv\]" help.out || fail "--help shows no usage"
status=0
"$talven" --frobnicate >/dev/null 2>bad.err || status=$?
[ "$status" = 2 ] || fail "an unknown option gave exit status $status, not 2"
grep -q "^usage: talven" bad.err || fail "an unknown option shows no usage line"

"$talven" --version >version.out || fail "--version exit status $?"
grep -q "^talven [0-9]" version.out || fail "--version shows no version"
grep -qF "reference tables: $(cd "$share" && pwd -P) (installed tables)" version.out ||
  { cat version.out >&2; fail "--version does not name the installed tables"; }
if command -v sha256sum >/dev/null 2>&1; then
  digest=$(cd "$share" && for t in $tables; do cat "$t.DAT"; done | sha256sum | cut -d' ' -f1)
  grep -q "SHA-256 of the fifteen files: $digest" version.out || fail "--version digest is not $digest"
fi
status=0
TALVEN_TABLES=elsewhere "$talven" --version >elsewhere.out || status=$?
[ "$status" = 1 ] || fail "--version on a missing table folder gave exit status $status"
grep -qF "reference tables: $tmp/work/elsewhere (TALVEN_TABLES in the environment)" elsewhere.out ||
  { cat elsewhere.out >&2; fail "TALVEN_TABLES is not followed"; }

# A Level 2 run: two nuclides typed at the keyboard, curies per year, a tall
# stack, the default wind speed; no higher level.
printf '%s\n' "" "INSTALLED RUN" "ACME LABS" "ACME FACILITY" "1 MAIN ST" "J. DOE" "555-0100" \
  REPORT.LIS N K CS-137 I-131 "" Y N N 2 Y 0.1 0.1 Y 20 5 100 Y "" N >answers.txt
status=0
"$talven" <answers.txt >transcript.txt 2>&1 || status=$?
[ "$status" = 0 ] || { tail -20 transcript.txt >&2; fail "the Level 2 run ended with exit status $status"; }
grep -q "SCREENING LEVEL 2" REPORT.LIS || fail "the report has no Level 2 heading"
grep -q "\*\*\* Comply at level 2\.\|\*\*\* Failed at level 2\." REPORT.LIS || fail "the report has no Level 2 verdict"
grep -q "END OF COMPLIANCE REPORT" REPORT.LIS || fail "the report is not closed"
# The scratch files are gone; the lock file of the working directory stays.
left=$(LC_ALL=C ls)
[ "$left" = "$(printf 'REPORT.LIS\n_TALVEN.LCK\nanswers.txt\nbad.err\nelsewhere.out\nhelp.out\ntranscript.txt\nversion.out')" ] ||
  fail "the working directory holds more than the report, the lock file and the test's files: $left"

# An installed example, copied and run as examples/README.md says: the
# report is the expected one but for the dates.
cp -r "$docs/examples/reactor" "$tmp/reactor"
cd "$tmp/reactor"
rm -r expected
status=0
"$talven" --answers answers.txt >transcript.txt 2>&1 </dev/null || status=$?
[ "$status" = 0 ] || { tail -20 transcript.txt >&2; fail "the installed reactor example ended with exit status $status"; }
mask='s|[ 0-9][0-9]/[ 0-9][0-9]/[0-9]\{4\}  [ 0-9][0-9]:[0-9][0-9]|MM/DD/YYYY  HH:MM|'
sed "$mask" "$docs/examples/reactor/expected/REACTOR.RPT" >"$tmp/expected.rpt"
sed "$mask" REACTOR.RPT >"$tmp/got.rpt"
cmp -s "$tmp/expected.rpt" "$tmp/got.rpt" || fail "the installed reactor example does not give its expected report"
# The installed table tool makes a nuclide file from a spreadsheet, the
# names looked up in the installed tables (the folder a run would use).
mkdir "$tmp/sheet"
cd "$tmp/sheet"
printf 'name,class,rate,unit\nH-3,,1,Ci/yr\nCS-137,F,3.7E10,Bq/yr\n' >inventory.csv
status=0
"$prefix/bin/talven-tables" nuclide-file inventory.csv LIST.NUC >rates.txt 2>tool.err || status=$?
[ "$status" = 0 ] || { cat tool.err >&2; fail "nuclide-file on the installed tables gave exit status $status"; }
grep -qF "$(cd "$share" && pwd -P) (installed tables)" tool.err || { cat tool.err >&2; fail "nuclide-file names no installed tables"; }
[ "$(head -1 LIST.NUC)" = "   2" ] || fail "nuclide-file wrote no list of two"
grep -q "^Y$" rates.txt || fail "nuclide-file wrote no rate answers"
echo "install test: passed"
