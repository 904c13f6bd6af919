# Sourced by .ci/run: runs CI's steps one after another, printing each step's
# wall time as it ends and a table of every step's time with the total at the
# end (or up to the step that failed, which ends the run with its status).
# Each row also gives the processor time the step's processes used (user +
# system, all cores): on a machine of N cores a step that keeps them busy
# needs about that time / N, so one run tells what another core count needs.
# With CI_KEEP_GOING=1 a failed step is marked in the table and the later
# steps still run (to time a whole run); the run then ends with status 1.
#   step "NAME" COMMAND [ARGS...]
#   steps_summary
ci_start=$(date +%s)
ci_rows=()
ci_failed=0

# Sets ci_cpu to the processor seconds used so far by this shell's finished
# child processes (their own children included), from the second line of
# `times`, which must run in this shell: a command substitution would report
# its own subshell.
ci_times_file=$(mktemp)
trap 'rm -f "$ci_times_file"' EXIT
ci_cpu=0
ci_cpu_now() {
  times >"$ci_times_file"
  ci_cpu=$(awk 'NR == 2 {
    total = 0
    for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] }
    printf "%d", total
  }' "$ci_times_file")
}

ci_table() {
  local row
  echo "=== CI steps (wall time, processor time):"
  for row in "${ci_rows[@]}"; do echo "  $row"; done
  ci_cpu_now
  echo "  $(printf '%6d s %7d s  %s' "$(($(date +%s) - ci_start))" "$ci_cpu" "total")"
}

step() {
  local name="$1" start cpu_start status took cpu
  shift
  start=$(date +%s)
  ci_cpu_now
  cpu_start=$ci_cpu
  echo "=== CI step: $name"
  status=0
  "$@" || status=$?
  took=$(($(date +%s) - start))
  ci_cpu_now
  cpu=$((ci_cpu - cpu_start))
  if [ "$status" -ne 0 ]; then
    ci_rows+=("$(printf '%6d s %7d s  %s (FAILED, status %d)' "$took" "$cpu" "$name" "$status")")
    echo "CI: the step \"$name\" failed" >&2
    if [ "${CI_KEEP_GOING:-0}" = 1 ]; then
      ci_failed=1
      return 0
    fi
    ci_table >&2
    exit "$status"
  fi
  ci_rows+=("$(printf '%6d s %7d s  %s' "$took" "$cpu" "$name")")
  echo "=== CI step: $name: passed in $took s ($cpu s of processor time)"
}

steps_summary() {
  ci_table
  if [ "$ci_failed" -ne 0 ]; then
    echo "CI failed after $(($(date +%s) - ci_start)) s" >&2
    exit 1
  fi
  echo "CI passed in $(($(date +%s) - ci_start)) s"
}
