#!/usr/bin/env bash
# Presence in the running game, as a player would meet it (the game binary
# against testserver-run, whose bootstrap asks for presence; the online
# features approved in the user defaults, a fresh install): the game logs in,
# asks for its presence queue, connects to the presence face over TLS checked
# against the test authority, and subscribes; the server pushes a friend
# coming online and a message, the game (its dashboard closed) shows "Ann is
# online" and "New message from Bo" and acknowledges both; the run ends and
# the game closes the connection with a TLS close.
# Usage: online_presence.sh VARNOTREK TESTSERVER-RUN [KM]
set -euo pipefail
game=$1
server=$2
km=${3:-2}
source "$(dirname "$0")/script_support.sh"
server_line() { grep -E "^presence S[0-9]+ $1" "$work/server.log"; }
session_ended() { server_line "ended: " >/dev/null; }

start_test_server --push-online Ann --push-post Bo --max-seconds 300

play_against_test_server
approve_in_defaults

"$game" --headless --seed 7 --autopilot --crash-at-km "$km" >"$work/run.log" 2>&1 || fail "the run failed"
logged_in "$work/run.log" || fail "the game did not log in"

# The game: connected to the presence face the settings name, as its user.
presence_port=$(grep -o '"presence": [0-9]*' "$work/ts/ports.json" | grep -o '[0-9]*$')
user=$(sed -n "s/^Presence: connecting to presence\.zz\.test:$presence_port as user \([0-9]*\)$/\1/p" \
    "$work/run.log" | head -n 1)
[[ -n $user ]] || fail "the game did not connect to presence.zz.test:$presence_port"
grep -q "^Presence: connected; subscribed to /queue/presence\.$user\." "$work/run.log" ||
    fail "the game did not subscribe to its queue"
grep -q "^Online client: Ann is online$" "$work/run.log" || fail "the game did not show \"Ann is online\""
grep -q "^Online client: New message from Bo$" "$work/run.log" || fail "the game did not show \"New message from Bo\""
[[ $(grep -n -m1 "subscribed to" "$work/run.log" | cut -d: -f1) -lt \
    $(grep -n -m1 "Ann is online" "$work/run.log" | cut -d: -f1) ]] || fail "the banner came before the subscription"
grep -q "^Presence: disconnecting$" "$work/run.log" || fail "the game did not disconnect presence at its end"

# The server: one queue asked for, CONNECT with the user id and a token it
# issued that user, SUBSCRIBE with its headers, each push acknowledged by its
# id, and the session ended by the game's own TLS close.
[[ $(grep -c "POST .*/presence/queue.xml -> 200 \[oauth ok\]" "$work/server.log") == 1 ]] ||
    fail "expected one signed presence queue request"
server_line "CONNECT login:$user passcode:\(accepted\)$" >/dev/null ||
    fail "no CONNECT with login $user and an accepted token"
subscribe=$(server_line "SUBSCRIBE " | head -n 1)
for header in "destination:/queue/presence\.$user\." "auto-delete:true" "exclusive:true"; do
    grep -q " $header" <<<"$subscribe" || fail "SUBSCRIBE lacks $header: $subscribe"
done
messages=$(server_line "MESSAGE message-id:[^ ]* pushed: " | sed 's/.*message-id:\([^ ]*\).*/\1/')
[[ $(wc -w <<<"$messages") == 2 ]] || fail "expected two pushes: $(server_line "MESSAGE")"
wait_for 5 session_ended || fail "the presence session did not end"
for message in $messages; do
    server_line "ACK message-id:$message$" >/dev/null || fail "message $message was not acknowledged"
done
server_line "ended: closed by the peer$" >/dev/null || fail "the session did not end cleanly: $(server_line "ended: ")"
[[ $(server_line "ended: " | wc -l) == 1 ]] || fail "more than one presence session: $(server_line "ended: ")"
echo "PASS: user $user connected, subscribed, shown Ann online and Bo's message, acknowledged" $messages", closed cleanly"
