# Sourced by .ci/run: runs CI's steps one after another, printing each step's
# wall time as it ends and a table of every step's time with the total at the
# end (or up to the step that failed, which ends the run with its status).
# With CI_KEEP_GOING=1 a failed step is marked in the table and the later
# steps still run (to time a whole run); the run then ends with status 1.
#   step "NAME" COMMAND [ARGS...]
#   steps_summary
ci_start=$(date +%s)
ci_rows=()
ci_failed=0

ci_table() {
  local row
  echo "=== CI steps (wall time):"
  for row in "${ci_rows[@]}"; do echo "  $row"; done
  echo "  $(printf '%6d s  %s' "$(($(date +%s) - ci_start))" "total")"
}

step() {
  local name="$1" start status took
  shift
  start=$(date +%s)
  echo "=== CI step: $name"
  status=0
  "$@" || status=$?
  took=$(($(date +%s) - start))
  if [ "$status" -ne 0 ]; then
    ci_rows+=("$(printf '%6d s  %s (FAILED, status %d)' "$took" "$name" "$status")")
    echo "CI: the step \"$name\" failed" >&2
    if [ "${CI_KEEP_GOING:-0}" = 1 ]; then
      ci_failed=1
      return 0
    fi
    ci_table >&2
    exit "$status"
  fi
  ci_rows+=("$(printf '%6d s  %s' "$took" "$name")")
  echo "=== CI step: $name: passed in $took s"
}

steps_summary() {
  ci_table
  if [ "$ci_failed" -ne 0 ]; then
    echo "CI failed after $(($(date +%s) - ci_start)) s" >&2
    exit 1
  fi
  echo "CI passed in $(($(date +%s) - ci_start)) s"
}
