#!/usr/bin/env bash
# End-to-end test of the real game in a real X server: Xvfb at 1024 x 768 x 24,
# where the picture is shown 1:1, driven with xdotool as players would and
# checked on screenshots. Only exact pixels are checked (swatches, frames,
# field area, panel boxes), never single anti-aliased glyph pixels.
#
# Usage: e2e.sh GAME_BINARY ASSETS_DIR
set -uo pipefail

game=$(realpath "$1")
assets=$(realpath "$2")
out=$(mktemp -d "${TMPDIR:-/tmp}/schlingora-e2e.XXXXXX")
failures=0
game_pid=""
xvfb_pid=""

for tool in Xvfb xdotool xwd convert; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed (./test installs it)"; exit 1; }
done

cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    wait 2> /dev/null
}
trap cleanup EXIT

fail() {
    echo "FAIL: $1"
    [ -n "${2:-}" ] && echo "      screenshot: $out/$2.png"
    failures=$((failures + 1))
}

# A free display number.
display=""
for n in $(seq 91 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "FAIL: no free X display"; exit 1; }
export DISPLAY=$display

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
xdotool getmouselocation > /dev/null 2>&1 || { echo "FAIL: Xvfb did not start (log: $out/xvfb.log)"; exit 1; }

(cd "$assets" && exec "$game") > "$out/game.log" 2>&1 &
game_pid=$!

shot() { xwd -root -silent -display "$display" | convert xwd:- "$out/$1.png"; }
# "r,g,b" of one pixel.
pixel() {
    convert "$out/$1.png" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info:
}
# Brightest channel value (0..255) inside a box x y w h.
brightest() {
    convert "$out/$1.png" -crop "$4x$5+$2+$3" +repage -format "%[fx:round(255*maxima)]" info:
}
# Number of pixels of one exact colour inside a box x y w h.
count_colour() {
    convert "$out/$1.png" -crop "$4x$5+$2+$3" +repage -fill white -opaque "rgb($6)" \
        -fill black +opaque white -format "%[fx:round(w*h*mean)]" info:
}
expect_pixel() { # name x y "r,g,b" what
    local got
    got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || fail "$5: pixel ($2, $3) is $got, expected $4" "$1"
}
expect_grey_at_least() { # name x y min what
    local got r g b
    got=$(pixel "$1" "$2" "$3")
    IFS=, read -r r g b <<< "$got"
    { [ "$r" = "$g" ] && [ "$g" = "$b" ] && [ "$r" -ge "$4" ]; } ||
        fail "$5: pixel ($2, $3) is $got, expected a grey of at least $4" "$1"
}
# Key codes reach the game only when it sees them held across a poll.
press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; sleep 0.12; }

# The window appears.
for _ in $(seq 100); do
    xdotool search --name '^Schlingora$' > /dev/null 2>&1 && break
    kill -0 "$game_pid" 2> /dev/null || break
    sleep 0.1
done
if ! xdotool search --name '^Schlingora$' > /dev/null 2>&1; then
    echo "FAIL: no window titled Schlingora appeared (game log: $out/game.log)"
    cat "$out/game.log"
    exit 1
fi

# --- The lobby: build label, title, swatches, nobody joined. The first
# frames may be presented before the window is mapped: wait for the label.
for _ in $(seq 50); do
    shot lobby
    [ "$(brightest lobby 10 10 40 14)" -ge 200 ] && break
    sleep 0.1
done
[ "$(brightest lobby 10 10 40 14)" -ge 200 ] || fail "lobby: no build label at (10, 10)" lobby
[ "$(brightest lobby 300 20 424 70)" -ge 200 ] || fail "lobby: no title" lobby
colours=("" "255,255,255" "255,0,0" "255,128,0" "255,255,0" "128,255,0" "0,255,0" "0,255,128"
    "0,255,255" "0,128,255" "0,0,255" "128,0,255" "255,0,255" "255,0,128")
for k in $(seq 13); do
    expect_pixel lobby $((500 + 16 * k + 5)) 165 "${colours[$k]}" "lobby swatch $k of slot 0"
    expect_pixel lobby $((500 + 16 * k + 5)) 565 "${colours[$k]}" "lobby swatch $k of slot 8"
done
expect_pixel lobby 505 155 "0,0,0" "lobby: black swatch of slot 0"
expect_grey_at_least lobby 498 160 50 "lobby: selection frame of slot 0 on the black swatch"

# --- Two players join: slot 0 with digit 1 (back from 0: colour 13),
# slot 8 with the right arrow (forward from 0: colour 1).
press 1
press Right
sleep 0.3
shot joined
expect_grey_at_least joined $((497 + 16 * 13 + 1)) 160 50 "joined: slot 0 frame around colour 13"
expect_pixel joined 498 160 "0,0,0" "joined: slot 0 frame left the black swatch"
expect_grey_at_least joined $((497 + 16 * 1 + 1)) 560 50 "joined: slot 8 frame around colour 1"
expect_pixel joined 498 560 "0,0,0" "joined: slot 8 frame left the black swatch"
[ "$(brightest joined 300 670 424 40)" -ge 100 ] || fail "joined: no start prompt" joined

# --- F2 turns the carousel: the middle picture changes.
convert "$out/joined.png" -crop 240x100+750+375 +repage "$out/carousel-before.png"
press F2
sleep 0.2
shot turned
convert "$out/turned.png" -crop 240x100+750+375 +repage "$out/carousel-after.png"
if [ "$(compare -metric AE "$out/carousel-before.png" "$out/carousel-after.png" null: 2>&1)" = "0" ]; then
    fail "F2 did not turn the mode carousel" turned
fi

# --- Space starts a match: the pre-start shows the heads.
press space
sleep 0.4
shot prestart
heads=$(($(count_colour prestart 34 34 700 700 "255,0,128") + $(count_colour prestart 34 34 700 700 "255,255,255")))
[ "$(brightest prestart 34 34 700 700)" -ge 1 ] || fail "pre-start: the field shows no heads" prestart
[ "$(brightest prestart 800 150 200 36)" -ge 100 ] || fail "pre-start: no score row for slot 0" prestart
[ "$(brightest prestart 800 200 200 36)" -ge 100 ] || fail "pre-start: no score row for slot 8" prestart
[ "$(brightest prestart 800 250 200 36)" = "0" ] || fail "pre-start: a third score row" prestart
: "$heads"

# --- A moment later trails have appeared, in both players' colours. (A
# round that ends early starts over on a fresh field: look again a little
# later.)
sleep 2.8
for _ in $(seq 6); do
    shot running
    rose=$(count_colour running 34 34 700 700 "255,0,128")
    white=$(count_colour running 34 34 700 700 "255,255,255")
    [ "$rose" -ge 50 ] && [ "$white" -ge 50 ] && break
    sleep 0.5
done
[ "$rose" -ge 50 ] || fail "running: no trail of slot 0 in the field ($rose pixels)" running
[ "$white" -ge 50 ] || fail "running: no trail of slot 8 in the field ($white pixels)" running
expect_pixel running 20 400 "0,0,0" "running: border mask left of the field"
expect_pixel running 760 100 "0,0,0" "running: border mask right of the field"

# --- P pauses: the pause picture covers the screen, without the build label.
# P acts only while the curves run, so between rounds it is pressed again.
pause_pixel() {
    convert "$assets/images/pause.png" -format "%[fx:round(255*p{$1,$2}.r)],%[fx:round(255*p{$1,$2}.g)],%[fx:round(255*p{$1,$2}.b)]" info:
}
for _ in $(seq 8); do
    press p
    sleep 0.2
    shot paused
    [ "$(pixel paused 512 384)" = "$(pause_pixel 512 384)" ] && [ "$(pixel paused 12 12)" = "$(pause_pixel 12 12)" ] && break
    sleep 0.4
done
for point in "512 384" "100 100" "900 700" "12 12"; do
    read -r x y <<< "$point"
    expect_pixel paused "$x" "$y" "$(pause_pixel "$x" "$y")" "paused: pause picture"
done

# --- P again resumes: the field is back, with the score panel.
press p
sleep 0.3
shot resuming
[ "$(pixel resuming 512 384)" = "$(pause_pixel 512 384)" ] &&
    [ "$(pixel resuming 100 100)" = "$(pause_pixel 100 100)" ] && fail "resume: still paused" resuming
[ "$(brightest resuming 800 150 200 36)" -ge 100 ] || fail "resume: no score row for slot 0" resuming

# --- Escape returns to the lobby with nobody joined.
press Escape
sleep 0.3
shot back
expect_grey_at_least back 498 160 50 "back in the lobby: slot 0 not taking part"
expect_grey_at_least back 498 560 50 "back in the lobby: slot 8 not taking part"
[ "$(brightest back 300 670 424 40)" = "0" ] || fail "back in the lobby: a start prompt without players" back

# --- Escape quits with exit code 0 within a second.
press Escape
code=""
for _ in $(seq 10); do
    if ! kill -0 "$game_pid" 2> /dev/null; then
        wait "$game_pid"
        code=$?
        break
    fi
    sleep 0.1
done
if [ -z "$code" ]; then
    fail "the game did not end within a second of Escape"
else
    game_pid=""
    [ "$code" = "0" ] || fail "the game ended with exit code $code"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $out"
    exit 1
fi
echo "end-to-end: all checks passed (screenshots in $out)"
