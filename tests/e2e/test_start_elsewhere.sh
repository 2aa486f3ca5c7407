#!/usr/bin/env bash
# Started from another folder, by its full path (as a desktop icon, a file manager or a terminal in
# the player's home does): the game finds its files beside its binary, reads the player's
# settings.xml there (music volume 30, progress level 8: a file it had not read would be written
# back with 80 and level 1), shows its menu, writes the file back there and leaves the folder it
# was started from alone. A binary with no data/ and missions/
# beside it says in one line where to start it from and ends with 0 before any window opens.
. "$E2E_HERE/harness.sh"

W=1024 H=768

e2e_begin start_elsewhere ${W}x${H} || exit 1
e2e_settings "<?xml version=\"1.0\"?>
<Resolution X=\"$W\" Y=\"$H\" />
<Fullscreen Value=\"0\" />
<VSync Value=\"0\" />
<Music Value=\"30\" />
<Mission Value=\"Lqe490\" />"
home=$E2E_SCRATCH/home
mkdir "$home"
(cd "$home" && exec env ALSOFT_DRIVERS=null "$E2E_DIR/sandvolt" > "$E2E_DIR/stdout.txt" 2>&1) &
E2E_PID=$!
e2e_wait_window && e2e_focus || e2e_fail "the window did not come up"
e2e_wait_main_screen
e2e_quit

problems=$(grep -E '^(ERROR|Warning)|Could not' "$E2E_DIR/stdout.txt")
[ -z "$problems" ] || e2e_fail "the game did not find its files: $(head -n 3 <<< "$problems")"
saved=$(cat "$E2E_DIR/settings.xml")
grep -q '<Mission Value="Lqe490" />' <<< "$saved" && grep -q '<Music Value="30" />' <<< "$saved" ||
    e2e_fail "the settings beside the binary were not read: $saved"
grep -q '<Bits Value=' <<< "$saved" || e2e_fail "settings.xml beside the binary was not written back"
[ -z "$(ls -A "$home")" ] || e2e_fail "the game wrote into the folder it was started from: $(ls -A "$home")"

# A copy of the binary alone: one line, exit code 0, no window (the engine library, which prints
# its own lines as it opens one, never starts).
bare=$E2E_SCRATCH/bare
mkdir "$bare"
cp "$E2E_RUN/sandvolt" "$bare/"
out=$(cd "$home" && ALSOFT_DRIVERS=null timeout 20 "$bare/sandvolt" 2>&1)
code=$?
[ "$code" = 0 ] || e2e_fail "the binary without its files ended with $code"
[ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || e2e_fail "the binary without its files printed more than one line: $out"
grep -q "^ERROR: .*\"$bare\".*start .*build/run/sandvolt" <<< "$out" ||
    e2e_fail "no line saying where to start the game from: $out"
[ -z "$(ls -A "$home")" ] && [ "$(ls -A "$bare")" = sandvolt ] ||
    e2e_fail "the binary without its files wrote something: $(ls -A "$home" "$bare")"

e2e_end
exit $E2E_FAILED
