#!/usr/bin/env bash
# A broken install's shaders: the files of data/shaders/ taken away (those at its top, then all of
# them), and lighting.glsl with a syntax error. Each time the game names the broken files in
# "ERROR: " lines and races mission 1 without their effects, but with every car, the start gate
# and the fences on the screen: in the countdown the player's red car stands in the middle, the
# gate's red banner spans the road and the fence's red and white stripes run along its left.
. "$E2E_HERE/harness.sh"

W=1024 H=768

# The red pixels of box WIDTHxHEIGHT+X+Y of a screenshot, and its light grey or white ones.
red_and_light() {
    convert "$1" -crop "$2" +repage -depth 8 txt:- | awk -F'[(),]+' 'NR > 1 {
        r = $3; g = $4; b = $5
        red += r > 90 && r > 1.8 * g && r > 1.8 * b
        light += r > 128 && g > 128 && b > 128 && r - b < 26 && b - r < 26
    } END { print red + 0, light + 0 }'
}
CAR=110x160+460+370 BANNER=500x34+200+180 FENCE=160x60+20+300

e2e_begin broken_shaders ${W}x${H} || exit 1
# The scratch run folder's data/ links every entry but the shaders, of which it has a copy.
rm "$E2E_DIR/data"
mkdir "$E2E_DIR/data"
for entry in "$E2E_RUN"/data/*; do ln -s "$entry" "$E2E_DIR/data/"; done
rm "$E2E_DIR/data/shaders"
settings="<?xml version=\"1.0\"?>
<Resolution X=\"$W\" Y=\"$H\" />
<Fullscreen Value=\"0\" />
<VSync Value=\"0\" />
<Shadows Value=\"1\" />
<PostProcessing Value=\"1\" />
<Mission Value=\"qWz517\" />"

# race_shows CASE FILE...: the game started, each FILE (under data/shaders/) named in an "ERROR: "
# line, mission 1 entered, and its car, gate and fence seen in one of the shots of the 12 s after
# its load (the player's car stands at the start; the computer cars leave it after 6 s).
race_shows() {
    local name=$1 file seen= car banner fence i _
    shift
    e2e_settings "$settings"
    e2e_launch
    e2e_wait_window && e2e_focus || e2e_fail "$name: the window did not come up"
    e2e_wait_main_screen
    for file in "$@"; do
        grep -q "^ERROR: shader file \"data/shaders/$file\"" "$E2E_DIR/stdout.txt" ||
            e2e_fail "$name: no ERROR line names data/shaders/$file"
    done
    e2e_click $((W * 500 / 1000)) $((H * 497 / 1000)) # Start
    sleep 1
    e2e_click $((W * 132 / 1000)) $((H * 290 / 1000)) # mission 1
    for i in $(seq 1 300); do
        [ "$(grep -c 'Vehicle is creating... \[OK\]' "$E2E_DIR/stdout.txt")" -ge 4 ] && break
        sleep 0.2
    done
    for i in $(seq 1 12); do
        sleep 1
        e2e_screenshot "$E2E_SHOT_DIR/$name-$i.png"
    done
    e2e_quit
    for i in $(seq 1 12); do
        read -r car _ <<< "$(red_and_light "$E2E_SHOT_DIR/$name-$i.png" $CAR)"
        read -r banner _ <<< "$(red_and_light "$E2E_SHOT_DIR/$name-$i.png" $BANNER)"
        fence=$(red_and_light "$E2E_SHOT_DIR/$name-$i.png" $FENCE)
        if [ "$car" -gt 1000 ] && [ "$banner" -gt 3000 ] && [ "${fence% *}" -gt 300 ] && [ "${fence#* }" -gt 300 ]; then
            seen=$i
            break
        fi
    done
    [ -n "$seen" ] || e2e_fail "$name: no car, gate or fence in the race (in the last shot, red pixels: car $car," \
        "banner $banner; the fence's red and light ones: $fence)"
    cp "$E2E_DIR/stdout.txt" "$E2E_SCRATCH/$name.txt"
}

cp -r "$E2E_RUN/data/shaders" "$E2E_DIR/data/shaders"
rm "$E2E_DIR"/data/shaders/*.glsl
race_shows top_files_missing lighting.glsl lighting_b.glsl screenquad.glsl splatting3tex.glsl

rm -r "$E2E_DIR/data/shaders"
race_shows all_missing lighting.glsl shadow/depth.glsl shadow/shadow.glsl

cp -r "$E2E_RUN/data/shaders" "$E2E_DIR/data/shaders"
printf '\nthis is not GLSL\n' >> "$E2E_DIR/data/shaders/lighting.glsl"
race_shows lighting_broken lighting.glsl
grep -q '^ERROR: shader file "data/shaders/lighting.glsl" (main_f) did not compile' "$E2E_SCRATCH/lighting_broken.txt" ||
    e2e_fail "lighting_broken: no line says that lighting.glsl did not compile"

e2e_keep_shots
e2e_end
exit $E2E_FAILED
