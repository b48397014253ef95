#!/usr/bin/env bash
# The exploring time of the fuzz runs (VELMORA_FUZZ_SECONDS) on both sides
# of its range: 1 s runs and stops on time, 0 and non-numbers are refused
# with a message naming the setting, before the fuzzer starts.
set -euo pipefail
run=$1 fuzzer=$2 corpus=$3 work=$4
failures=0
while IFS='|' read -r value expect; do
  start=$(date +%s)
  rc=0
  VELMORA_FUZZ_SECONDS=$value "$run" explore "$fuzzer" "$corpus" "$work" >"$work.out" 2>&1 || rc=$?
  took=$(( $(date +%s) - start ))
  case "$expect" in
    runs)
      if [ "$rc" -ne 0 ] || [ "$took" -gt 5 ]; then
        echo "FAIL: VELMORA_FUZZ_SECONDS=$value: exit $rc after $took s" >&2; cat "$work.out" >&2; failures=$((failures + 1))
      fi ;;
    refused)
      if [ "$rc" -ne 2 ] || ! grep -q 'VELMORA_FUZZ_SECONDS must be' "$work.out" || grep -q 'INFO: Seed' "$work.out"; then
        echo "FAIL: VELMORA_FUZZ_SECONDS=$value was not refused plainly (exit $rc)" >&2; cat "$work.out" >&2; failures=$((failures + 1))
      fi ;;
  esac
done <<'TABLE'
1|runs
0|refused
-1|refused
1.5|refused
ten|refused
TABLE
rm -f "$work.out"
[ "$failures" -eq 0 ] && echo "VELMORA_FUZZ_SECONDS: 1 runs; 0, -1, 1.5, ten refused"
