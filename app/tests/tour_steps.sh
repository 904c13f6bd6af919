# The tours' table of steps (tour.sh, tour_first_run.sh): sourced after
# script_support.sh. A tour sets STEPS, one line a step:
#   TEXT TO TAP | WHAT THE SCREEN LOG SHOWS AFTER IT | REQUEST THE SERVER SAW | SCREENSHOT
# A step taps the visible control showing TEXT, its title or accessibility
# label (waiting for it while the page before still loads, and while a page
# slides in: the screen log names a page before it is tapped); "@X,Y" taps a
# point instead (a control that shows no text), "wheel:X,Y,STEPS" turns the
# wheel over a point (negative: a list scrolls down to rows below its first
# screen), and "keys:WORDS" types WORDS on the on-screen keyboard, a key tap
# each (by the key's title, "space" between words). The screen log
# (app/ScreenLog.h: the dashboard's visible page as `page "TITLE"... [CLASS]`,
# the first-run flow's as `first-run page "TITLE"... [CLASS]`, an alert as
# `alert "TITLE"`) must show the fragment given, word for word, before the
# next step's tap; the request (an extended regular expression over the
# server's log lines "#N conn C METHOD host/path?query") must be in the
# server's log; the screenshot (SHOT.png) is taken as the next step's text
# shows and no spinner turns (app/FrameScript.h), so it shows the page
# loaded. An empty column checks nothing.
#
# plan_steps FIRST turns STEPS into the game's arguments, the first step
# tapped after frame FIRST and each next one later by its keys and a gap:
# TEXT_GAP frames before a step that taps a text (GAP unless a tour
# shortens it: the step waits for its text, so the gap only has to let the
# page before settle), GAP before one that taps a point or turns the wheel
# (nothing waits for those: the page must have loaded and settled). The
# frames are most of a tour's time, and a tour runs beside the other tests
# under the sanitizers. The taps already in `taps` (the game's own screens,
# by point) come first:
# `taps` and `shotsArgs` (screenshots into $shots) grow, and `frame` is
# left at the frame after the last step, where the tour's own ending goes
# (its taps counted in `tapsSoFar` for check_steps when they come before
# the tour's last check). check_steps RUN-LOG SERVER-LOG checks each step's
# page, request and screenshot, failing (script_support.sh) at the first
# miss.
readonly GAP=60 KEY_GAP=6
TEXT_GAP=$GAP
# The tours type by tapping the on-screen keyboard's keys, which a desktop
# does not show: the switch shows it, as a touch screen does.
export VARNOTREK_KEYBOARD=screen
trim() { sed -E 's/^ +//; s/ +$//' <<<"$1"; }
plan_steps() {
    frame=$1
    shotsArgs=() names=() pages=() requests=()
    # The ordinal of each step's first tap in the game's log (every tap and
    # wheel turn is logged), and the count so far: two arguments a tap.
    firstTaps=()
    tapsSoFar=$((${#taps[@]} / 2))
    local step text page request shot length=0 keys key k
    for step in "${STEPS[@]}"; do
        IFS='|' read -r text page request shot <<<"$step"
        text=$(trim "$text") page=$(trim "$page") request=$(trim "$request") shot=$(trim "$shot")
        # After the step before: its keys, then the gap this step needs.
        if ((${#names[@]} > 0)); then
            [[ $text == @* || $text == wheel:* ]] && frame=$((frame + length + GAP)) ||
                frame=$((frame + length + TEXT_GAP))
        fi
        firstTaps+=($((tapsSoFar + 1)))
        length=0  # frames its keys take
        if [[ $text == keys:* ]]; then
            keys=${text#keys:}
            for ((k = 0; k < ${#keys}; k++)); do
                key=${keys:k:1}
                [[ $key == " " ]] && key=space
                taps+=(--tap-text "$key@$((frame + k * KEY_GAP))")
                tapsSoFar=$((tapsSoFar + 1))
            done
            length=$((${#keys} * KEY_GAP))
        elif [[ $text == wheel:* ]]; then
            taps+=(--wheel "${text#wheel:}@$frame")
            tapsSoFar=$((tapsSoFar + 1))
        elif [[ $text == @* ]]; then
            taps+=(--tap "${text#@}@$frame")
            tapsSoFar=$((tapsSoFar + 1))
        else
            taps+=(--tap-text "$text@$frame")
            tapsSoFar=$((tapsSoFar + 1))
        fi
        # The previous step's picture, as this step's text shows.
        [[ ${#names[@]} -gt 0 && -n ${names[-1]} ]] && shotsArgs+=(--screenshot "$shots/${names[-1]}.png@$frame")
        names+=("$shot") pages+=("$page") requests+=("$request")
    done
    # The tour's own ending taps by point.
    frame=$((frame + length + GAP))
    [[ -z ${names[-1]} ]] || shotsArgs+=(--screenshot "$shots/${names[-1]}.png@$frame")
}
check_steps() {
    local runLog=$1 serverLog=$2 i step from to shown name
    # Each step's screen shows between its tap and the next.
    for i in "${!pages[@]}"; do
        step=$(trim "${STEPS[$i]%%|*}")
        [[ -z ${pages[$i]} ]] && continue
        from=${firstTaps[$i]} to=${firstTaps[$((i + 1))]:-$((tapsSoFar + 1))}
        shown=$(awk -v from="$from" -v to="$to" '/Varnotrek: (tap|wheel) / { taps++ } taps >= from && taps < to' "$runLog")
        grep -Fq -- "${pages[$i]}" <<<"$shown" || fail "step $((i + 1)) (\"$step\"): the log never showed ${pages[$i]}"
    done
    for i in "${!requests[@]}"; do
        [[ -z ${requests[$i]} ]] && continue
        grep -Eq "${requests[$i]}" "$serverLog" || fail "step $((i + 1)): the server saw no ${requests[$i]}"
    done
    for name in "${names[@]}"; do
        [[ -z $name ]] || [[ -s $shots/$name.png ]] || fail "no screenshot $name.png"
    done
}

# The first launch of the tours and the crawler (tour.sh, crawl.sh): the
# approval asked over the menu, the device's new account, the linking
# screen; then the game quits, having saved that the player is done with
# it. Needs $game, $work, $defaults and $shots (its screenshots go there).
# The new-account page's button reads "OK" while its name field is not
# focused, as with the on-screen keyboard (the tours), and "Submit" once it
# is, as at a desktop, where the page opens with it focused (the crawler).
first_launch() {
    local accept=Submit
    [[ ${VARNOTREK_KEYBOARD:-} == screen ]] && accept=OK
    STEPS=(
        "Use ZaruZudiv     | [OFNewAccountController]              | GET .*/users/for_device.xml\\?udid=           | first-launch-approval"
        "$accept           | [OFLinkSocialNetworksController]      | POST .*/bootstrap.xml                        | first-launch-linking"
        "Continue          | dashboard                             |                                              | first-launch-done"
    ) taps=()
    plan_steps 150
    "$game" --headless --seed 7 --frames "$((frame + GAP))" "${taps[@]}" "${shotsArgs[@]}" \
        >"$work/first-launch.log" 2>&1 || fail "the first launch did not finish"
    check_steps "$work/first-launch.log" "$work/server.log"
    grep -A1 "<key>ZaruZudivUserOptionDoneWithGetTheMost</key>" "$defaults" | grep -q "<true/>" ||
        fail "the first launch did not save that the player is done with the linking screen"
}
