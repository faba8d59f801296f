#!/usr/bin/env bash
# Checks the names of every test case, so that two runs' logs can be laid
# side by side: each test program lists its cases twice and the two lists
# must be the same; no name may hold an address; and every parameterised
# case must be named by a generator, not by its index (GoogleTest's own
# names are 0, 1, 2 ..., and CTest then names the case after its
# parameter's bytes, heap addresses included).
#
#   testsupport/check_test_names.sh PROGRAM...
set -euo pipefail

# "Suite.case" per line; a parameterised case ends in " param".
names() {
  "$1" --gtest_list_tests | awk '
    /^[^ ]/ { suite = $1; next }
    /^  [^ ]/ { print suite $1 (($0 ~ /# GetParam\(\) = /) ? " param" : "") }'
}

# The parameterised tests whose cases are named 0, 1, 2 ... in order.
numbered() {
  awk '$2 == "param" {
         at = match($1, /\/[^\/]*$/)
         test = substr($1, 1, at - 1)
         if (!(test in count)) { count[test] = 0; by_index[test] = 1 }
         if (substr($1, at + 1) != count[test] "") by_index[test] = 0
         count[test]++
       }
       END { for (t in count) if (by_index[t]) print t }'
}

failed=0
for program in "$@"; do
  first=$(names "$program") || { echo "$program: cannot list its tests" >&2; failed=1; continue; }
  second=$(names "$program") || { echo "$program: cannot list its tests" >&2; failed=1; continue; }
  if [ "$first" != "$second" ]; then
    echo "$program: the names differ from one run to the next:" >&2
    diff <(echo "$first") <(echo "$second") | head -20 >&2 || true
    failed=1
  fi
  if addressed=$(grep -E '0[xX][0-9a-fA-F]{8,}' <<<"$first"); then
    echo "$program: names holding an address:" >&2
    head -20 <<<"$addressed" >&2
    failed=1
  fi
  unnamed=$(numbered <<<"$first")
  if [ -n "$unnamed" ]; then
    echo "$program: parameterised tests without a name generator:" >&2
    echo "$unnamed" >&2
    failed=1
  fi
  echo "$program: $(wc -l <<<"$first") names"
done
exit "$failed"
