#!/usr/bin/env bash
# Runs one fuzz target (fuzz/CMakeLists.txt):
#   run_fuzzer.sh corpus  FUZZER CORPUS_DIR WORK_DIR   each kept input once
#   run_fuzzer.sh explore FUZZER CORPUS_DIR WORK_DIR   new inputs for a while
# explore runs $VELMORA_FUZZ_SECONDS seconds (default: the build's setting),
# keeps what it learns in WORK_DIR/corpus and puts a crashing input in
# WORK_DIR/artifacts; such an input, once fixed, goes into CORPUS_DIR as
# regression-<what>.
set -euo pipefail
mode=$1 fuzzer=$2 corpus=$3 work=$4
seconds=${VELMORA_FUZZ_SECONDS:-${VELMORA_FUZZ_DEFAULT_SECONDS:-5}}
max_len=${VELMORA_FUZZ_MAX_LEN:-4096}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 1 ] && [ "$seconds" -le 86400 ] \
  || { echo "VELMORA_FUZZ_SECONDS must be a whole number of seconds, 1 to 86400" >&2; exit 2; }
[[ "$max_len" =~ ^[0-9]+$ ]] && [ "$max_len" -ge 1 ] && [ "$max_len" -le 1048576 ] \
  || { echo "VELMORA_FUZZ_MAX_LEN must be a whole number of bytes, 1 to 1048576" >&2; exit 2; }
[ -d "$corpus" ] || { echo "no corpus folder $corpus" >&2; exit 2; }
mkdir -p "$work/corpus" "$work/artifacts"
# Leaks are findings too; a slow input (10 s) or 2 GB are crashes.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
common=(-timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -artifact_prefix="$work/artifacts/")
# Targets that read SQL get its tokens as a dictionary.
case "$(basename "$fuzzer")" in
  fuzz_dialect | fuzz_plsql_block) common+=(-dict="$(dirname "$0")/sql.dict") ;;
esac

case "$mode" in
  corpus)
    mapfile -t files < <(find "$corpus" -type f | sort)
    [ "${#files[@]}" -gt 0 ] || { echo "corpus $corpus is empty" >&2; exit 2; }
    echo "replaying ${#files[@]} inputs of $corpus"
    "$fuzzer" "${common[@]}" "${files[@]}"
    ;;
  explore)
    echo "exploring for $seconds s (VELMORA_FUZZ_SECONDS), seeds $corpus, kept in $work/corpus"
    if ! "$fuzzer" "${common[@]}" -max_total_time="$seconds" -print_final_stats=1 "$work/corpus" "$corpus"; then
      echo "a crashing input is in $work/artifacts/: fix the fault, then keep the input as" >&2
      echo "$corpus/regression-<what> so the corpus test replays it" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: run_fuzzer.sh corpus|explore FUZZER CORPUS_DIR WORK_DIR" >&2
    exit 2
    ;;
esac
