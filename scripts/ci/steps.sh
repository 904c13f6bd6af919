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
# Work that a later step needs and no earlier one reads (a build) can start
# ahead, at idle priority, while the steps before it run:
#   ahead PART...      runs the shell functions PART... one after another in
#                      the background under SCHED_IDLE (`chrt -i`): the
#                      kernel gives them only processor time no step's
#                      process wants (a step waiting on a server, a suite
#                      running alone, the tail of a batch of suites), so
#                      they never slow the step running; exported functions
#                      (`export -f`), each part's output in build/ahead/PART.log
#   await PART         (inside a step) waits for the part, prints its output
#                      and returns its status
# The steps that repeat what another step already runs (each test alone,
# the arena, the second shuffled round, fuzz seconds) can run a seeded share
# of their work:
#   ci_share           the percentage: CI_SHARE when set (100: all), else
#                      50 on a machine with fewer than four cores, else 100
#   ci_share_args      run-suites.py's arguments for it (none at 100 %),
#                      with the run's seed: CI_SHARE_SEED, else a new one;
#                      run-suites.py prints the seed and what it leaves out
#   ci_share_seconds N N seconds scaled to the share (at least 1)
ci_share() {
  if [ -n "${CI_SHARE:-}" ]; then
    echo "$CI_SHARE"
  elif [ "$(nproc)" -lt 4 ]; then
    echo 50
  else
    echo 100
  fi
}
ci_share_seed=${CI_SHARE_SEED:-$((RANDOM % 99999 + 1))}
ci_share_args() {
  local share
  share=$(ci_share)
  [ "$share" -ge 100 ] || echo "--share $share --share-seed $ci_share_seed"
}
ci_share_seconds() {
  local seconds=$(($1 * $(ci_share) / 100))
  echo $((seconds < 1 ? 1 : seconds))
}

ci_start=$(date +%s)
ci_rows=()
ci_failed=0

# Sets ci_cpu to the processor seconds used so far by this shell's finished
# child processes (their own children included), from the second line of
# `times`, which must run in this shell: a command substitution would report
# its own subshell.
ci_times_file=$(mktemp)
ci_ahead_pid=
ci_ahead_cpu=0
ci_ahead_dir="$PWD/build/ahead"
# The work ahead is a process group of its own, ended with the run.
trap 'rm -f "$ci_times_file"; [ -z "$ci_ahead_pid" ] || kill -- -"$ci_ahead_pid" 2>/dev/null || true' EXIT
ci_cpu=0
ci_cpu_now() {
  times >"$ci_times_file"
  ci_cpu=$(ci_children_seconds "$ci_times_file")
}

# The children's processor seconds (user + system) in the output of `times`
# that FILE holds.
ci_children_seconds() {
  awk 'NR == 2 {
    total = 0
    for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] }
    printf "%d", total
  }' "$1"
}

ci_table() {
  local row
  echo "=== CI steps (wall time, processor time):"
  for row in "${ci_rows[@]}"; do echo "  $row"; done
  ci_cpu_now
  echo "  $(printf '%6d s %7d s  %s' "$(($(date +%s) - ci_start))" "$((ci_cpu + ci_ahead_cpu))" "total")"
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

ahead() {
  rm -rf "$ci_ahead_dir"
  mkdir -p "$ci_ahead_dir"
  date +%s >"$ci_ahead_dir/started"
  # A process group of its own, so the run's end can stop all of it, in the
  # run's session: a new session (setsid) would be a scheduling group of its
  # own under the kernel's autogroups, given as much processor time as the
  # whole run whatever its priority. Started from a subshell that ends at
  # once, it is not this shell's child: the steps' processor times (`times`)
  # never count it; it writes its own.
  ( python3 -c 'import os, sys; os.setpgid(0, 0); os.execvp(sys.argv[1], sys.argv[1:])' bash -c '
      echo $$ >"$0/pid"
      chrt -i -p 0 $$ >/dev/null
      for part; do
        status=0
        "$part" >"$0/$part.log" 2>&1 || status=$?
        echo "$status" >"$0/$part.status"
      done
      times >"$0/times"
      date +%s >"$0/ended"' "$ci_ahead_dir" "$@" & )
  local tries=0
  while [ ! -s "$ci_ahead_dir/pid" ]; do
    if [ $((tries += 1)) -gt 300 ]; then
      echo "CI: the work ahead did not start (no $ci_ahead_dir/pid after 30 s)" >&2
      return 1
    fi
    sleep 0.1
  done
  ci_ahead_pid=$(cat "$ci_ahead_dir/pid")
}

await() {
  local part=$1
  while [ ! -e "$ci_ahead_dir/$part.status" ]; do
    if ! kill -0 "$ci_ahead_pid" 2>/dev/null && [ ! -e "$ci_ahead_dir/$part.status" ]; then
      echo "CI: the work ahead ended without $part" >&2
      return 1
    fi
    sleep 1
  done
  cat "$ci_ahead_dir/$part.log"
  return "$(cat "$ci_ahead_dir/$part.status")"
}

# The work ahead's row: its wall time from its start to its end (beside the
# steps, not after them) and its processor time.
ci_ahead_row() {
  [ -n "$ci_ahead_pid" ] || return 0
  while [ ! -e "$ci_ahead_dir/ended" ] && kill -0 "$ci_ahead_pid" 2>/dev/null; do sleep 1; done
  ci_ahead_pid=
  [ -e "$ci_ahead_dir/ended" ] || return 0
  ci_ahead_cpu=$(ci_children_seconds "$ci_ahead_dir/times")
  ci_rows+=("$(printf '%6d s %7d s  %s' "$(($(cat "$ci_ahead_dir/ended") - $(cat "$ci_ahead_dir/started")))" \
    "$ci_ahead_cpu" "(work ahead, at idle priority beside the steps above)")")
}

steps_summary() {
  ci_ahead_row
  ci_table
  if [ "$ci_failed" -ne 0 ]; then
    echo "CI failed after $(($(date +%s) - ci_start)) s" >&2
    exit 1
  fi
  echo "CI passed in $(($(date +%s) - ci_start)) s"
}
