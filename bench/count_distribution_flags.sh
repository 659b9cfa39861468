#!/usr/bin/env bash
# Instructions per byte of the six reference shapes (each listing's first 16 MiB at most), for the
# Release build and for each distribution's flags of bench/distribution-flags.tsv, with GCC and
# with clang: the table of doc/measurements.md. Each build goes to build-flags-<compiler>-<name>.
# clang's builds get -gdwarf-4 as well, which changes no code: valgrind 3.19 cannot read clang
# 14's DWARF 5 debug information.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shapes=(12 4 12 5 13 3 11 6 10 5 20 2)
count() {  # compiler name build-type cxxflags ldflags
  local figures
  figures=$(CXX=$1 BUILD_TYPE=$3 CXXFLAGS=$4 LDFLAGS=$5 BUILD_DIR="$root/build-flags-$1-$2" \
    "$root/bench/compare.sh" --count --bytes 16777216 "${shapes[@]}" | tail -n 6 |
    awk '{printf " %s |", $(NF - 2)}')
  echo "| $1 | $2 |$figures"
}
echo "| compiler | flags | 12 4 | 12 5 | 13 3 | 11 6 | 10 5 | 20 2 |"
echo "|---|---|---|---|---|---|---|---|"
for cxx in g++ clang++; do
  debug=""
  [ "$cxx" = clang++ ] && debug=" -gdwarf-4"
  count "$cxx" release Release "" ""
  while IFS=$'\t' read -r name type cxxflags ldflags; do
    count "$cxx" "$name" "$type" "$cxxflags$debug" "$ldflags"
  done < <(grep -v '^#' "$root/bench/distribution-flags.tsv")
done
