#!/usr/bin/env bash
# scripts/install-deps.sh waits for another package manager: with a lock file
# held, apt-get is not called until it is released, and apt-get is asked to
# wait on the dpkg lock itself. Runs the script against stand-ins for
# dpkg-query (every package missing) and apt-get (records its calls).
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/install-deps.sh"
work="$(mktemp -d)"
holder=""
cleanup() {
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/bin"
cat > "$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
exit 1
STUB
cat > "$work/bin/apt-get" <<STUB
#!/usr/bin/env bash
echo "\$(date +%s%3N) \$*" >> "$work/calls"
STUB
cat > "$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
chmod +x "$work/bin/"*

lock="$work/lock-frontend"
touch "$lock" "$work/out"
# Another package manager: takes the lock, says so, and holds it until the
# script has said that it waits (at most 60 s), then notes the time and
# lets go. No fixed hold time: a slow start of the script still finds it held.
flock "$lock" bash -c '
  touch "$1/held"
  for _ in $(seq 1200); do
    grep -q "Waiting for another package manager" "$1/out" && break
    sleep 0.05
  done
  date +%s%3N > "$1/released"' _ "$work" &
holder=$!
for _ in $(seq 1200); do [ -e "$work/held" ] && break; sleep 0.05; done
[ -e "$work/held" ] || { echo "FAIL: the stand-in package manager never took its lock"; exit 1; }

PATH="$work/bin:$PATH" VT_APT_LOCK_FILES="$lock" VT_APT_LOCK_WAIT=120 bash "$script" > "$work/out" 2>&1 || {
  echo "FAIL: install-deps.sh failed:"; cat "$work/out"; exit 1; }
wait "$holder"
holder=""

fail=0
[ "$(wc -l < "$work/calls")" -eq 2 ] || { echo "FAIL: expected apt-get update and install, got:"; cat "$work/calls"; fail=1; }
first="$(head -1 "$work/calls" | cut -d' ' -f1)"
if [ "$first" -lt "$(cat "$work/released")" ]; then
  echo "FAIL: apt-get ran while the lock was held"; fail=1
fi
while read -r line; do
  case "$line" in
    *"DPkg::Lock::Timeout=120"*) ;;
    *) echo "FAIL: apt-get called without waiting on the dpkg lock: $line"; fail=1 ;;
  esac
done < "$work/calls"
grep -q "Waiting for another package manager" "$work/out" || { echo "FAIL: no word about waiting"; fail=1; }
[ "$fail" -eq 0 ] && echo "install-deps waits for the package manager: ok"
exit "$fail"
