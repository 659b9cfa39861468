#!/usr/bin/env bash
# The six reference shapes for the Release build and for each distribution's flags of
# bench/distribution-flags.tsv, with GCC and with clang, as a table: by default the median cpu
# ratio of the program to the bare writes (bench/compare.sh --cpu, PAIRS pairs, 21 unless given),
# whose goal is at most 1.05; with --count the instructions per byte instead (each listing's first
# 16 MiB at most). Each build goes to build-flags-<compiler>-<name>. clang's builds get -gdwarf-4
# as well, which changes no code: valgrind 3.19 cannot read clang 14's DWARF 5 debug information.
#
#   bench/flags_table.sh [--count | --pairs PAIRS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
measure=(--cpu --pairs 21)
case "${1:-}" in
  --count) measure=(--count --bytes 16777216) ;;
  --pairs) measure=(--cpu --pairs "${2:?usage: bench/flags_table.sh [--count | --pairs PAIRS]}") ;;
  "") ;;
  *) echo "usage: bench/flags_table.sh [--count | --pairs PAIRS]" >&2; exit 2 ;;
esac
shapes=(12 4 12 5 13 3 11 6 10 5 20 2)
row() {  # compiler name build-type cxxflags ldflags
  local figures
  figures=$(CXX=$1 BUILD_TYPE=$3 CXXFLAGS=$4 LDFLAGS=$5 BUILD_DIR="$root/build-flags-$1-$2" \
    "$root/bench/compare.sh" "${measure[@]}" "${shapes[@]}" | tail -n 6 |
    awk -v cpu="${measure[0]}" '{printf " %s |", cpu == "--cpu" ? sprintf("%.3f", $NF) : $(NF - 2)}')
  echo "| $1 | $2 |$figures"
}
echo "| compiler | flags | 12 4 | 12 5 | 13 3 | 11 6 | 10 5 | 20 2 |"
echo "|---|---|---|---|---|---|---|---|"
for cxx in g++ clang++; do
  debug=""
  [ "$cxx" = clang++ ] && debug=" -gdwarf-4"
  row "$cxx" release Release "" ""
  while IFS=$'\t' read -r name type cxxflags ldflags; do
    row "$cxx" "$name" "$type" "$cxxflags$debug" "$ldflags"
  done < <(grep -v '^#' "$root/bench/distribution-flags.tsv")
done
