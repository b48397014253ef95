#!/usr/bin/env bash
# The settings of the fuzz runs on both sides of their ranges: the exploring
# time (VELMORA_FUZZ_SECONDS, up to a day: 1 s runs and stops on time) and the largest
# input (VELMORA_FUZZ_MAX_LEN: 1 and 1048576 bytes run); 0, too much and
# non-numbers are refused with a message naming the setting, before the
# fuzzer starts.
set -euo pipefail
run=$1 fuzzer=$2 corpus=$3 work=$4
failures=0
while IFS='|' read -r setting value expect; do
  rc=0
  env VELMORA_FUZZ_SECONDS=1 "$setting=$value" "$run" explore "$fuzzer" "$corpus" "$work" >"$work.out" 2>&1 || rc=$?
  case "$expect" in
    runs)
      # libFuzzer's own count, whatever the machine's load: a 1 s run stops
      # after 1 or 2 seconds, not the default 5.
      if [ "$rc" -ne 0 ] || ! grep -Eq 'Done [0-9]+ runs in [12] second' "$work.out"; then
        echo "FAIL: $setting=$value: exit $rc" >&2; cat "$work.out" >&2; failures=$((failures + 1))
      fi ;;
    *)
      if [ "$rc" -ne 2 ] || ! grep -q "$setting must be" "$work.out" || grep -q 'INFO: Seed' "$work.out"; then
        echo "FAIL: $setting=$value was not refused plainly (exit $rc)" >&2; cat "$work.out" >&2; failures=$((failures + 1))
      fi ;;
  esac
done <<'TABLE'
VELMORA_FUZZ_SECONDS|1|runs
VELMORA_FUZZ_SECONDS|0|refused
VELMORA_FUZZ_SECONDS|-1|refused
VELMORA_FUZZ_SECONDS|1.5|refused
VELMORA_FUZZ_SECONDS|ten|refused
VELMORA_FUZZ_SECONDS|86401|refused
VELMORA_FUZZ_MAX_LEN|1|runs
VELMORA_FUZZ_MAX_LEN|1048576|runs
VELMORA_FUZZ_MAX_LEN|0|refused
VELMORA_FUZZ_MAX_LEN|1048577|refused
VELMORA_FUZZ_MAX_LEN|4k|refused
TABLE
rm -f "$work.out"
[ "$failures" -eq 0 ] && echo "both fuzz settings: just inside runs, just outside is refused"
