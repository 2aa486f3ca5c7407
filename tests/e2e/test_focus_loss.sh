#!/usr/bin/env bash
# A key released in another window: the forward key is held in a race (the test missions' sprint
# in mission 1's place, which holding the key wins), the focus moves to a second X window and the
# key is let go there. Back in the game the car stands while the race clock runs on: the game let
# go of the key itself, as the release never reached it. With the anisotropic texture filter, and
# the game still answers Escape and a window close.
. "$E2E_HERE/harness.sh"

W=1024 H=768

# The ground and the car (the window's lower half, below the texts) and the race clock, as images.
lower() { convert "$1" -crop "${W}x$((H / 2 - 40))+0+$((H / 2))" +repage "$2"; }
clock() { convert "$1" -crop "$((W / 5))x$((H * 7 / 100))+$((W * 2 / 5))+$((H * 8 / 100))" +repage "$2"; }

e2e_begin focus_loss ${W}x${H} || exit 1
e2e_sprint_as_mission1
e2e_settings "<?xml version=\"1.0\"?>
<Resolution X=\"$W\" Y=\"$H\" />
<Fullscreen Value=\"0\" />
<VSync Value=\"0\" />
<Filtering Value=\"Anisotropic\" />
<Mission Value=\"qWz517\" />"
e2e_launch
e2e_wait_window && e2e_focus || e2e_fail "the window did not come up"

# The other window, over a corner of the game's (it stays there in every shot).
xmessage -geometry 160x60+0+700 "another program" &
OTHER_PID=$!
other=
for i in $(seq 1 50); do
    other=$(xdotool search --onlyvisible --name '^xmessage' 2> /dev/null | head -n 1)
    [ -n "$other" ] && break
    sleep 0.1
done
[ -n "$other" ] || e2e_fail "no second window"

e2e_wait_main_screen
e2e_menu_click $((W * 500 / 1000)) $((H * 497 / 1000)) # Start
sleep 1
e2e_click $((W * 132 / 1000)) $((H * 290 / 1000)) # mission 1
e2e_wait_race_moves || e2e_fail "the race did not start"

# Held until the car is under way: the ground below it moves.
e2e_key_down w
e2e_screenshot "$E2E_SCRATCH/a.png"
lower "$E2E_SCRATCH/a.png" "$E2E_SCRATCH/a-lower.png"
moving=
for i in $(seq 1 60); do
    sleep 0.5
    e2e_screenshot "$E2E_SCRATCH/b.png"
    lower "$E2E_SCRATCH/b.png" "$E2E_SCRATCH/b-lower.png"
    if [ "$(e2e_diff "$E2E_SCRATCH/a-lower.png" "$E2E_SCRATCH/b-lower.png")" -gt 2000 ]; then
        moving=1
        break
    fi
    cp "$E2E_SCRATCH/b-lower.png" "$E2E_SCRATCH/a-lower.png"
done
[ -n "$moving" ] || e2e_fail "the car did not drive off with the key held"

# Away to the other window, and the key let go there.
focused=
for i in $(seq 1 20); do
    xdotool windowfocus "$other" 2> /dev/null
    [ "$(xdotool getwindowfocus 2> /dev/null)" = "$other" ] && { focused=1; break; }
    sleep 0.1
done
[ -n "$focused" ] || e2e_fail "could not move the focus to the other window"
e2e_key_up w
sleep 1
e2e_focus || e2e_fail "could not give the game the focus back"

# The car rolls out and stands: two shots in a row show the same ground, while the clock runs.
stands=
for i in $(seq 1 40); do
    e2e_screenshot "$E2E_SCRATCH/c.png"
    sleep 1.5
    e2e_screenshot "$E2E_SCRATCH/d.png"
    lower "$E2E_SCRATCH/c.png" "$E2E_SCRATCH/c-lower.png"
    lower "$E2E_SCRATCH/d.png" "$E2E_SCRATCH/d-lower.png"
    if [ "$(e2e_diff "$E2E_SCRATCH/c-lower.png" "$E2E_SCRATCH/d-lower.png")" -lt 200 ]; then
        stands=1
        break
    fi
done
if [ -n "$stands" ]; then
    clock "$E2E_SCRATCH/c.png" "$E2E_SCRATCH/c-clock.png"
    clock "$E2E_SCRATCH/d.png" "$E2E_SCRATCH/d-clock.png"
    [ "$(e2e_diff "$E2E_SCRATCH/c-clock.png" "$E2E_SCRATCH/d-clock.png")" -gt 20 ] ||
        e2e_fail "the race is over: the car drove on to the finish with the key let go elsewhere"
else
    e2e_fail "the car drives on with the key let go in another window"
fi

# Escape opens the menu: the main screen, its sky standing still.
e2e_key Escape 0.3
paused=
for i in $(seq 1 60); do
    sleep 0.5
    e2e_shot pause
    corner=$(e2e_pixel "$E2E_SHOT_DIR/pause.png" 5 5)
    if [ "$(e2e_colours "$E2E_SHOT_DIR/pause.png")" -gt 200 ] && [ -f "$E2E_SHOT_DIR/pause-last.png" ] &&
        e2e_same_screen pause pause-last; then
        paused=1
        break
    fi
    cp "$E2E_SHOT_DIR/pause.png" "$E2E_SHOT_DIR/pause-last.png"
done
[ -n "$paused" ] || e2e_fail "Escape did not leave the race for the menu"

kill "$OTHER_PID" 2> /dev/null
wait "$OTHER_PID" 2> /dev/null
e2e_quit
e2e_end
exit $E2E_FAILED
