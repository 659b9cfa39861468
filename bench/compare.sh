#!/usr/bin/env bash
# Measures the program against its floor: the figures of doc/measurements.md.
#
#   bench/compare.sh [N K [PAIRS [BYTES]]]   (defaults: 13 4, 11 pairs, the whole listing)
#   bench/compare.sh --count [--bytes BYTES] N K [N K ...]
#                                            (instructions per byte of each shape, nothing else)
#   bench/compare.sh --cpu [--pairs PAIRS] N K [N K ...]
#                                            (the cpu ratio to the bare writes of each shape)
#   bench/compare.sh --quick                 (a small case, to check that it runs)
#
# For the case N K (with BYTES, only the first BYTES of its listing):
# 1. Wall time: the program and the floor (the same bytes copied from a file in 128-byte writes)
#    run alternately; the median of the pair ratios program / floor. The bare write calls (the
#    same writes with nothing to read or compute) run in each round too: the median of program /
#    bare is what the program's own work adds to the system calls; and the same for the cpu time
#    (user + system, to the microsecond, bench/cpu_time.cc). Floor and bare writes open their files as a plain tool does and share no
#    code with the program.
# 2. Instructions per output byte, counted by valgrind's callgrind (if installed).
# 3. Throughput: bytes written per second, the median of three runs.
# 4. Peak resident memory for inputs within 10 x 10, against an empty C++ program (GNU time).
# With BYTES (a multiple of 1024) the program runs under that file-size limit and stops there
# (status 27), and floor and bare writes write as much. --count counts each shape's first BYTES
# (default 64 MiB, a multiple of 1024) under a time bound of 60 s a shape, so that any shape,
# however large its listing, is counted within a minute; a shape stopped so says so. --cpu runs
# the program and the bare writes alternately (PAIRS pairs, 21 unless given) on each shape's whole
# listing and prints the median of the cpu ratios, as 1 above.
# PROGRAM=path judges another build of the program against the same floor. Builds a Release tree
# of the tree this script is in, in its build-bench (or $BUILD_DIR), with the helpers by name;
# BUILD_TYPE=None with CXXFLAGS and LDFLAGS builds as a distribution does, with its own flags (in
# a BUILD_DIR of its own: flags are read when a build folder is first configured). Exits non-zero,
# saying why, when a count cannot be had.
# Needs several times the listing's size in free space under the temporary directory.
set -euo pipefail
export LC_ALL=C  # decimal points, whatever the locale
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
mode=all
if [ "${1:-}" = --quick ]; then
  shift
  set -- 9 4 1
elif [ "${1:-}" = --count ]; then
  mode=count
  shift
  count_limit=$((64 << 20))
  if [ "${1:-}" = --bytes ]; then
    count_limit=${2:-}
    shift 2 || true
  fi
  if [ $# -lt 2 ] || [ $(($# % 2)) -ne 0 ] || ! [[ $count_limit =~ ^[0-9]+$ ]] ||
     [ $((count_limit % 1024)) -ne 0 ] || [ "$count_limit" -eq 0 ]; then
    echo "usage: bench/compare.sh --count [--bytes BYTES] N K [N K ...] (BYTES a multiple of 1024)" >&2
    exit 2
  fi
  shapes=("$@")
  set -- "" "" "" "$count_limit"
elif [ "${1:-}" = --cpu ]; then
  mode=cpu
  shift
  cpu_pairs=21
  if [ "${1:-}" = --pairs ]; then
    cpu_pairs=${2:-}
    shift 2 || true
  fi
  if [ $# -lt 2 ] || [ $(($# % 2)) -ne 0 ] || ! [[ $cpu_pairs =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: bench/compare.sh --cpu [--pairs PAIRS] N K [N K ...]" >&2
    exit 2
  fi
  shapes=("$@")
  set --
fi
n=${1:-13}
k=${2:-4}
pairs=${3:-11}
limit=${4:-}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE-Release}" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j --target partitions partitions_floor partitions_bare partitions_cpu_time \
  partitions_empty >/dev/null
program=${PROGRAM:-$build/driver/partitions}  # PROGRAM: another build of the program to judge
floor=$build/bench/partitions_floor
bare=$build/bench/partitions_bare
cpu_time=$build/bench/partitions_cpu_time

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/p" "$work/f"

# Instructions the program runs for "N K" ($1), under the byte limit when one is set, and the
# bytes it writes: "instructions bytes"; nothing when callgrind counted nothing (its output is
# then in $work/c/valgrind, see not_counted).
count_instructions() {
  rm -rf "$work/c"
  mkdir "$work/c"
  echo "$1" >"$work/c/partitions.in"
  (cd "$work/c" && {
    if [ -n "$limit" ]; then ulimit -f $((limit / 1024)); fi
    timeout "${count_seconds:-3600}" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      "$program" >valgrind 2>&1 || true
  })
  local instructions bytes=0
  instructions=$(awk '/Collected/ {print $4}' "$work/c/valgrind")
  [ -f "$work/c/partitions.out" ] && bytes=$(stat -c %s "$work/c/partitions.out")
  if [ -n "$instructions" ] && [ "$instructions" -gt 0 ] && [ "$bytes" -gt 0 ]; then
    echo "$instructions $bytes"
  fi
}
# Why the last count_instructions counted nothing: the time bound, a program that wrote nothing,
# or callgrind's last words.
not_counted() {
  if ! grep -q . "$work/c/valgrind" 2>/dev/null; then
    echo "not counted within ${count_seconds:-3600} s"
  elif grep -q Collected "$work/c/valgrind"; then
    echo "not counted: the program wrote nothing ($program)"
  else
    echo "not counted: $(grep -v '^==[0-9]*== *$' "$work/c/valgrind" | tail -n 1)"
  fi
}
per_byte() { awk -v i="$1" -v b="$2" 'BEGIN {printf "%.2f", i / b}'; }

if [ "$mode" = count ]; then
  command -v valgrind >/dev/null || { echo "--count needs valgrind" >&2; exit 1; }
  echo "== instructions per output byte (callgrind), first $limit bytes at most, $program"
  count_seconds=60
  failed=0
  for ((i = 0; i < ${#shapes[@]}; i += 2)); do
    instructions="" bytes=""
    read -r instructions bytes < <(count_instructions "${shapes[i]} ${shapes[i + 1]}") || true
    if [ -z "$instructions" ]; then
      echo "  ${shapes[i]} ${shapes[i + 1]}: $(not_counted)" >&2
      failed=1
      continue
    fi
    part=""
    [ "$bytes" -ge "$limit" ] && part=" (the listing's first $limit bytes)"
    echo "  ${shapes[i]} ${shapes[i + 1]}: $instructions instructions, $bytes bytes$part: $(per_byte "$instructions" "$bytes") per byte"
  done
  exit "$failed"
fi

now() { date +%s%N; }
# Each run prints its elapsed nanoseconds and its cpu time (user + system, seconds to the
# microsecond, as the system counted them for it). Every output is removed first, so that each run
# creates its file anew. A run under the byte limit stops with 27 and counts all the same; any
# other failure prints only its reason, so that reading the figures fails and the script stops.
timed() {
  local t0 t1 times status=0
  t0=$(now)
  times=$("$cpu_time" "$@") || status=$?
  t1=$(now)
  if [ "$status" -ne 0 ] && [ "$status" -ne 27 ]; then
    echo "$1 ended with status $status" >&2
    return 1
  fi
  echo "$((t1 - t0)) $(echo "$times" | awk '{print $1 + $2}')"
}
# The program on "N K" in directory $1.
run_program() {
  echo "$2" >"$1/partitions.in"
  rm -f "$1/partitions.out"
  (cd "$1" && if [ -n "$limit" ]; then ulimit -f $((limit / 1024)); fi && timed "$program")
}
run_floor() {
  rm -f "$work/f/copy"
  timed "$floor" "$work/f/listing" "$work/f/copy"
}
run_bare() {
  rm -f "$work/f/bare"
  timed "$bare" "$bytes" "$work/f/bare"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

cpu_ratio() { awk -v p="$1" -v b="$2" 'BEGIN {printf "%.4f", (b > 0 ? p / b : 0)}'; }

if [ "$mode" = cpu ]; then
  echo "== median cpu time (user + system), program / bare writes, $cpu_pairs pairs, $program"
  for ((s = 0; s < ${#shapes[@]}; s += 2)); do
    shape="${shapes[s]} ${shapes[s + 1]}"
    run_program "$work/p" "$shape" >/dev/null
    bytes=$(stat -c %s "$work/p/partitions.out")
    cpu_ratios=()
    for ((i = 0; i < cpu_pairs; i++)); do
      if ((i % 2 == 0)); then
        read -r _ cp < <(run_program "$work/p" "$shape"); read -r _ cb < <(run_bare)
      else
        read -r _ cb < <(run_bare); read -r _ cp < <(run_program "$work/p" "$shape")
      fi
      cpu_ratios+=("$(cpu_ratio "$cp" "$cb")")
    done
    echo "  $shape: $bytes bytes: $(printf '%s\n' "${cpu_ratios[@]}" | median)"
  done
  exit 0
fi

echo "== wall time, $n $k${limit:+, first $limit bytes}, $pairs alternating pairs"
run_program "$work/p" "$n $k" >/dev/null
mv "$work/p/partitions.out" "$work/f/listing"
bytes=$(stat -c %s "$work/f/listing")
run_floor >/dev/null
cmp -s "$work/f/listing" "$work/f/copy" || { echo "floor copy differs"; exit 1; }
ratios=()
bare_ratios=()
cpu_ratios=()
ms() { awk -v t="$1" 'BEGIN {print t / 1e6}'; }
for ((i = 0; i < pairs; i++)); do
  if ((i % 2 == 0)); then
    read -r tp cp < <(run_program "$work/p" "$n $k"); read -r tf cf < <(run_floor)
    read -r tb cb < <(run_bare)
  else
    read -r tb cb < <(run_bare); read -r tf cf < <(run_floor)
    read -r tp cp < <(run_program "$work/p" "$n $k")
  fi
  ratio=$(awk -v p="$tp" -v f="$tf" 'BEGIN {printf "%.4f", p / f}')
  ratios+=("$ratio")
  bare_ratios+=("$(awk -v p="$tp" -v b="$tb" 'BEGIN {printf "%.4f", p / b}')")
  cpu_ratios+=("$(cpu_ratio "$cp" "$cb")")
  printf '  pair %2d: program %7.1f ms, floor %7.1f ms, bare %7.1f ms, ratio %s; cpu %s s, bare %s s\n' \
    "$i" "$(ms "$tp")" "$(ms "$tf")" "$(ms "$tb")" "$ratio" "$cp" "$cb"
done
cmp -s "$work/f/listing" "$work/p/partitions.out" || { echo "listing differs between runs"; exit 1; }
echo "  $bytes bytes; median ratio program / floor: $(printf '%s\n' "${ratios[@]}" | median)"
echo "  median ratio program / bare write calls: $(printf '%s\n' "${bare_ratios[@]}" | median)"
echo "  median ratio of cpu time (user + system), program / bare: $(printf '%s\n' "${cpu_ratios[@]}" | median)"

if command -v valgrind >/dev/null; then
  echo "== instructions per output byte, $n $k${limit:+, first $limit bytes} (callgrind)"
  instructions="" out_bytes=""
  read -r instructions out_bytes < <(count_instructions "$n $k") || true
  if [ -z "$instructions" ]; then
    echo "  $(not_counted)" >&2
    exit 1
  fi
  echo "  $instructions instructions, $out_bytes bytes: $(per_byte "$instructions" "$out_bytes") per byte"
else
  echo "== (valgrind not installed: no instruction count)"
fi

echo "== throughput, $n $k${limit:+, first $limit bytes} (median of 3 runs)"
times=()
for _ in 1 2 3; do times+=("$(run_program "$work/p" "$n $k" | awk '{print $1}')"); done
size=$(stat -c %s "$work/p/partitions.out")
t=$(printf '%s\n' "${times[@]}" | median)
echo "  $size bytes in $(ms "$t") ms: $(awk -v b="$size" -v t="$t" 'BEGIN {printf "%.1f", b / t * 1e3}') MB/s"

if [ -x /usr/bin/time ]; then
  echo "== peak resident memory (KiB)"
  empty=$(/usr/bin/time -f %M "$build/bench/partitions_empty" 2>&1 >/dev/null)
  echo "  empty C++ program: $empty"
  mkdir "$work/m"
  worst=0
  for input in "0 0" "3 2" "10 1" "10 5" "10 10" "9 10" "10 9"; do
    echo "$input" >"$work/m/partitions.in"
    rss=$(cd "$work/m" && /usr/bin/time -f %M "$program" 2>&1 >/dev/null)
    echo "  $input: $rss"
    ((rss > worst)) && worst=$rss
  done
  echo "  largest over the empty program: $((worst - empty)) KiB"
else
  echo "== (GNU time not installed: no memory figures)"
fi
