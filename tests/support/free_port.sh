# Sourced by the test scripts that start servers of their own.
# free_port: a TCP port from 20000..49999 that no socket uses now.
free_port() {
  local p used
  used=$(ss -Htan | awk '{print $4}' | sed 's/.*://' | sort -u)
  for _ in $(seq 1 200); do
    p=$((20000 + RANDOM % 30000))
    if ! grep -qx "$p" <<<"$used"; then
      echo "$p"
      return
    fi
  done
  echo "no free port found" >&2
  exit 1
}
