#!/usr/bin/env bash
# Whatever ends the game, it ends as a closed window does: with code 0, settings.xml written and a
# won race kept. Mission 1 is the test missions' sprint, which holding the forward key wins; in its
# closing wait (the place image up) the window is closed in the race and from the pause menu, and
# SIGTERM, SIGINT and SIGHUP are sent: every time settings.xml holds progress level 2. The three
# signals on the main screen (one of them in fullscreen, where the desktop gets its own screen mode
# back), one during the splash and one during a mission's loading screen end the game with 0 and
# a written settings.xml. Three lanes side by side, each on its own Xvfb.
. "$E2E_HERE/harness.sh"

W=1024 H=768

# The file the game starts with: no FPS element, which every file the game writes has.
START_FILE="<?xml version=\"1.0\"?>
<Resolution X=\"$W\" Y=\"$H\" />
<Fullscreen Value=\"0\" />
<VSync Value=\"0\" />
<Music Value=\"30\" />
<Mission Value=\"qWz517\" />"

# True when the place image "1st" stands on the screen (the closing wait of a won race): three of
# its pixels, bright and dark gold, where the game draws it at 1024 x 768. Polled, as the wait lasts
# only 8 s.
in_range() { [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }
pixel_is() {
    local r g b
    IFS=, read -r r g b <<< "$(e2e_screen_pixel "$1" "$2")"
    in_range "${r:-0}" "$3" "$4" && in_range "${g:-0}" "$5" "$6" && in_range "${b:-0}" "$7" "$8"
}
medal_up() {
    pixel_is 484 342 235 255 205 245 100 170 && pixel_is 544 384 60 120 30 90 0 40 &&
        pixel_is 448 442 215 250 170 215 60 125
}

# Starts the game on START_FILE (with LEVEL's progress code in place of level 1's, when given).
# A command started in the background of a script ignores SIGINT (the shell sets it so), and the
# game keeps a signal it was started to ignore: it starts here with SIGINT at its default, as from
# a terminal.
start_game() {
    e2e_settings "${START_FILE/qWz517/${1:-qWz517}}"
    (cd "$E2E_DIR" && exec env --default-signal=INT ALSOFT_DRIVERS=null ./sandvolt > stdout.txt 2>&1) &
    E2E_PID=$!
    e2e_wait_window && e2e_focus
}

# Sends the game signal $1 (a name) and notes the moment.
stop_game() {
    SENT_NS=$(now_ns)
    kill -s "$1" "$E2E_PID"
}

# WHAT ended the game (within 30 s): code 0 and a settings.xml the game wrote, holding progress
# CODE. Prints how long the game took to end.
ended_well() {
    local what=$1 code=$2 limit=30
    e2e_wait_exit "$limit" || { e2e_fail "$what: the game did not end within $limit s"; e2e_end_game; return; }
    echo "$what: the game ended $((($(now_ns) - SENT_NS) / 1000000)) ms after it was told"
    [ "${E2E_EXIT:-x}" = 0 ] || e2e_fail "$what: exit code ${E2E_EXIT:-none}, expected 0"
    local saved
    saved=$(cat "$E2E_DIR/settings.xml" 2> /dev/null)
    grep -q '<FPS Value="0" />' <<< "$saved" || e2e_fail "$what: settings.xml was not written: $saved"
    grep -q '<Music Value="30" />' <<< "$saved" || e2e_fail "$what: settings.xml lost the music volume"
    grep -q "<Mission Value=\"$code\" />" <<< "$saved" ||
        e2e_fail "$what: settings.xml does not hold progress code $code: $saved"
}

e2e_end_game() {
    [ -n "${E2E_PID:-}" ] || return
    kill -KILL "$E2E_PID" 2> /dev/null
    wait "$E2E_PID" 2> /dev/null
    E2E_PID=
}

# From the start to the closing wait of a won mission 1: false when no place image comes up.
win_to_closing_wait() {
    local start
    start_game || return 1
    e2e_wait_main_screen || return 1
    e2e_click $((W * 500 / 1000)) $((H * 497 / 1000)) # Start
    sleep 1
    e2e_click $((W * 132 / 1000)) $((H * 290 / 1000)) # mission 1
    e2e_key_down w
    start=$SECONDS
    while [ $((SECONDS - start)) -lt 90 ]; do
        if medal_up; then
            e2e_key_up w
            return 0
        fi
        sleep 0.1
    done
    e2e_key_up w
    return 1
}

# The closing wait of a won race ended by HOW: "close" (the window, in the race), "pause" (Escape
# into the pause menu, then the window) or a signal's name. The place image is looked at once more
# right before: were the wait over, the race's own end would have saved the win.
won_race_ended_by() {
    local how=$1
    if ! win_to_closing_wait; then
        e2e_fail "$how: no place image for the won race"
        e2e_end_game
        return
    fi
    medal_up || e2e_fail "$how: the closing wait was over before the test could end the game"
    case $how in
        close) SENT_NS=$(now_ns); e2e_close ;;
        pause) e2e_key Escape; sleep 1; SENT_NS=$(now_ns); e2e_close ;;
        *) stop_game "$how" ;;
    esac
    ended_well "$how in the closing wait" Pkm208
}

lane_won_races() {
    e2e_begin "game_end-$1" ${W}x${H} || return 1
    e2e_sprint_as_mission1
    shift
    local how
    for how in "$@"; do won_race_ended_by "$how"; done
    e2e_end
    return $E2E_FAILED
}

# Each signal on the main screen; SIGTERM during the splash and SIGINT on the loading screen.
lane_menu() {
    local signal
    e2e_begin game_end-menu ${W}x${H} || return 1
    for signal in INT HUP; do
        start_game Ynv643 || { e2e_fail "$signal on the main screen: no window"; e2e_end_game; continue; }
        e2e_wait_main_screen
        stop_game "$signal"
        ended_well "$signal on the main screen" Ynv643
    done

    # A stop during the first splash image ends the sequence: the second image (on its grey) is
    # never shown.
    if start_game Ynv643; then
        sleep 1
        stop_game TERM
        local i
        for i in $(seq 1 300); do
            kill -0 "$E2E_PID" 2> /dev/null || break
            [ "$(e2e_screen_pixel 5 5)" = "225,223,224" ] &&
                { e2e_fail "TERM during the splash: the splash went on to its second image"; break; }
            sleep 0.1
        done
        ended_well "TERM during the splash" Ynv643
    else
        e2e_fail "TERM during the splash: no window"
        e2e_end_game
    fi

    if start_game Ynv643; then
        e2e_wait_main_screen
        e2e_click $((W * 500 / 1000)) $((H * 497 / 1000)) # Start
        sleep 1
        e2e_click $((W * 132 / 1000)) $((H * 290 / 1000)) # mission 1
        stop_game INT
        ended_well "INT on the loading screen" Ynv643
    else
        e2e_fail "INT on the loading screen: no window"
        e2e_end_game
    fi
    e2e_end
    return $E2E_FAILED
}

# Fullscreen in a mode of its own: SIGTERM on the main screen gives the desktop its mode back.
lane_fullscreen() {
    e2e_begin game_end-fullscreen 1280x1024 || return 1
    e2e_add_video_mode $W $H || { e2e_fail "no second video mode"; e2e_end; return 1; }
    START_FILE=${START_FILE/<Fullscreen Value=\"0\" \/>/<Fullscreen Value=\"1\" \/>}
    if start_game Ynv643; then
        e2e_wait_main_screen
        local mode
        mode=$(xrandr 2> /dev/null | sed -n 's/.*current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
        [ "$mode" = "${W}x$H" ] || e2e_fail "fullscreen: the game did not switch the screen to ${W}x$H ($mode)"
        stop_game TERM
        ended_well "TERM in fullscreen" Ynv643
        mode=$(xrandr 2> /dev/null | sed -n 's/.*current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
        [ "$mode" = 1280x1024 ] || e2e_fail "fullscreen: the screen was left at $mode, not the desktop's 1280x1024"
    else
        e2e_fail "fullscreen: no window"
        e2e_end_game
    fi
    e2e_end
    return $E2E_FAILED
}

lanes=()
( lane_won_races a close TERM HUP ) &
lanes+=($!)
( lane_won_races b pause INT ) &
lanes+=($!)
( lane_menu; lane_fullscreen ) &
lanes+=($!)
for pid in "${lanes[@]}"; do wait "$pid" || E2E_FAILED=1; done
exit $E2E_FAILED
