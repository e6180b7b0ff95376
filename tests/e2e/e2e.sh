#!/usr/bin/env bash
# End-to-end test of the real game in real X servers, driven with xdotool as
# players would and checked on screenshots:
#   1. 1024 x 768, no window manager: the picture 1:1, the window's icon, a
#      whole short match (join, mode, start, trails, pause, resume, back,
#      quit);
#   2. 1920 x 1080 and 1280 x 1024, no window manager: the lobby whole,
#      scaled and centred, black around it; at 1280 x 1024 the installed
#      game (cmake --install to a scratch prefix), started from a folder that
#      holds only an empty images/, with all its pictures;
#   3. 1920 x 1080 under openbox: the same lobby; Alt+Tab minimises and joins
#      nobody; minimising a running round shows the pause on return, with the
#      points unchanged.
# Only exact pixels are checked at 1:1 (swatches, frames, field area, panel
# boxes), never single anti-aliased glyph pixels; scaled screens are sampled
# inside flat areas.
#
# Usage: e2e.sh GAME_BINARY ASSETS_DIR BUILD_DIR
set -uo pipefail

game=$(realpath "$1")
assets=$(realpath "$2")
build=$(realpath "$3")
out=$(mktemp -d "${TMPDIR:-/tmp}/schlingora-e2e.XXXXXX")
failures=0
game_pid=""
xvfb_pid=""
wm_pid=""
screen=""

for tool in Xvfb xdotool xwd convert compare xprop openbox; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed (./test installs it)"; exit 1; }
done

stop_game() {
    [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null && wait "$game_pid" 2> /dev/null
    game_pid=""
}
stop_screen() {
    stop_game
    [ -n "$wm_pid" ] && kill "$wm_pid" 2> /dev/null && wait "$wm_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
    wm_pid=""
    xvfb_pid=""
}
trap stop_screen EXIT

fail() {
    echo "FAIL ($screen): $1"
    [ -n "${2:-}" ] && echo "      screenshot: $out/$2.png"
    failures=$((failures + 1))
}

# Where the 1024 x 768 picture lies on the screen: bx by bw bh, the largest
# centred 4:3 fit (the game's own rule, written out again here).
bx=0 by=0 bw=1024 bh=768
# Starts an X server of WIDTH x HEIGHT, and with "wm" openbox on it. Xvfb
# picks a free display itself and names it on the given descriptor. Without
# -noreset it resets whenever its last client leaves, and a client connecting
# meanwhile (the game, while xdotool polls for its window) cannot open the
# display at all.
start_screen() { # name width height [wm]
    screen=$1
    local w=$2 h=$3
    Xvfb -displayfd 1 -noreset -screen 0 "${w}x${h}x24" -nolisten tcp > "$out/$1.display" 2> "$out/$1.xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$out/$1.display" ] && break; sleep 0.05; done
    [ -s "$out/$1.display" ] || { fail "Xvfb did not start (log: $out/$1.xvfb.log)"; return 1; }
    export DISPLAY=":$(head -1 "$out/$1.display")"
    if [ "${4:-}" = wm ]; then
        openbox > "$out/$1.openbox.log" 2>&1 &
        wm_pid=$!
        for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break; sleep 0.05; done
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" ||
            { fail "openbox did not start (log: $out/$1.openbox.log)"; return 1; }
    fi
    if [ $((w * 768)) -le $((h * 1024)) ]; then
        bw=$w bh=$(((w * 768 + 512) / 1024))
    else
        bh=$h bw=$(((h * 1024 + 384) / 768))
    fi
    bx=$(((w - bw) / 2)) by=$(((h - bh) / 2))
    return 0
}

# The screen position of the picture's pixel (x, y): the middle of its
# scaled area.
sx() { echo $((bx + (2 * $1 + 1) * bw / 2048)); }
sy() { echo $((by + (2 * $1 + 1) * bh / 1536)); }
# A box x y w h of the picture as a crop geometry on the screen.
crop() {
    local x0=$((bx + $1 * bw / 1024)) y0=$((by + $2 * bh / 768))
    local x1=$((bx + ($1 + $3) * bw / 1024)) y1=$((by + ($2 + $4) * bh / 768))
    echo "$((x1 - x0))x$((y1 - y0))+$x0+$y0"
}

shot() { xwd -root -silent | convert xwd:- "$out/$1.png"; }
# "r,g,b" of one pixel of the picture.
pixel() {
    local x y
    x=$(sx "$2") y=$(sy "$3")
    convert "$out/$1.png" -format "%[fx:round(255*p{$x,$y}.r)],%[fx:round(255*p{$x,$y}.g)],%[fx:round(255*p{$x,$y}.b)]" info:
}
# Brightest channel value (0..255) inside a box x y w h of the picture.
brightest() {
    convert "$out/$1.png" -crop "$(crop "$2" "$3" "$4" "$5")" +repage -format "%[fx:round(255*maxima)]" info:
}
# Brightest channel value inside a box of the screen itself.
brightest_on_screen() {
    convert "$out/$1.png" -crop "$4x$5+$2+$3" +repage -format "%[fx:round(255*maxima)]" info:
}
# Number of pixels of one exact colour inside a box x y w h.
count_colour() {
    convert "$out/$1.png" -crop "$(crop "$2" "$3" "$4" "$5")" +repage -fill white -opaque "rgb($6)" \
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

# Starts the game (from the asset folder, unless told otherwise); waits for
# its window and for the first lobby frame on screen (the build label), saved
# as NAME.
start_game() { # name [binary folder]
    (cd "${3:-$assets}" && exec "${2:-$game}") > "$out/$screen.game.log" 2>&1 &
    game_pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Schlingora$' 2> /dev/null | head -1)
        [ -n "$window" ] && break
        kill -0 "$game_pid" 2> /dev/null || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        fail "no window titled Schlingora appeared (game log: $out/$screen.game.log)"
        cat "$out/$screen.game.log"
        return 1
    fi
    for _ in $(seq 50); do
        shot "$1"
        [ "$(brightest "$1" 10 10 40 14)" -ge 200 ] && break
        sleep 0.1
    done
    # SDL may replace its first window when the renderer starts: the one
    # that shows the lobby is the game's.
    window=$(xdotool search --onlyvisible --name '^Schlingora$' 2> /dev/null | tail -1)
    return 0
}

# Escape quits with exit code 0 within a second.
quit_game() {
    press Escape
    local code=""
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
}

colours=("" "255,255,255" "255,0,0" "255,128,0" "255,255,0" "128,255,0" "0,255,0" "0,255,128"
    "0,255,255" "0,128,255" "0,0,255" "128,0,255" "255,0,255" "255,0,128")
# The lobby with nobody joined, whole: build label top left, title, every
# swatch of the first and the last keyboard row, the carousel up to its right
# edge, F2 at the bottom; black around the picture.
check_lobby() { # name
    [ "$(brightest "$1" 10 10 40 14)" -ge 200 ] || fail "lobby: no build label at (10, 10)" "$1"
    [ "$(brightest "$1" 300 20 424 70)" -ge 200 ] || fail "lobby: no title" "$1"
    for k in $(seq 13); do
        expect_pixel "$1" $((500 + 16 * k + 5)) 165 "${colours[$k]}" "lobby swatch $k of slot 0"
        expect_pixel "$1" $((500 + 16 * k + 5)) 565 "${colours[$k]}" "lobby swatch $k of slot 8"
    done
    expect_pixel "$1" 505 155 "0,0,0" "lobby: black swatch of slot 0"
    expect_grey_at_least "$1" 498 160 50 "lobby: selection frame of slot 0 on the black swatch"
    [ "$(brightest "$1" 975 375 14 100)" -ge 100 ] || fail "lobby: no mode card at the carousel's right edge" "$1"
    [ "$(brightest "$1" 850 675 40 30)" -ge 100 ] || fail "lobby: F2 at the bottom is missing" "$1"
    local sw sh
    read -r sw sh <<< "$(convert "$out/$1.png" -format "%w %h" info:)"
    if [ "$bx" -gt 0 ]; then
        [ "$(brightest_on_screen "$1" 0 0 "$bx" "$sh")" = "0" ] || fail "lobby: not black left of the picture" "$1"
        [ "$(brightest_on_screen "$1" $((bx + bw)) 0 $((sw - bx - bw)) "$sh")" = "0" ] ||
            fail "lobby: not black right of the picture" "$1"
    fi
    if [ "$by" -gt 0 ]; then
        [ "$(brightest_on_screen "$1" 0 0 "$sw" "$by")" = "0" ] || fail "lobby: not black above the picture" "$1"
        [ "$(brightest_on_screen "$1" 0 $((by + bh)) "$sw" $((sh - by - bh)))" = "0" ] ||
            fail "lobby: not black below the picture" "$1"
    fi
}
# Nobody has joined: every keyboard slot's frame on the black swatch, no
# start prompt.
check_nobody_joined() { # name what
    for slot in 0 4 8; do
        expect_grey_at_least "$1" 498 $((160 + 50 * slot)) 50 "$2: slot $slot not taking part"
    done
    [ "$(brightest "$1" 300 670 424 40)" = "0" ] || fail "$2: a start prompt, so somebody joined" "$1"
}
pause_pixel() {
    convert "$assets/images/pause.png" -format "%[fx:round(255*p{$1,$2}.r)],%[fx:round(255*p{$1,$2}.g)],%[fx:round(255*p{$1,$2}.b)]" info:
}
# The pause picture fills the box: compared with the picture scaled alike.
is_pause_screen() { # name
    convert "$out/$1.png" -crop "${bw}x${bh}+${bx}+${by}" +repage "$out/$1-box.png"
    convert "$assets/images/pause.png" -filter Triangle -resize "${bw}x${bh}!" "$out/pause-${bw}.png"
    local error
    error=$(compare -metric RMSE "$out/$1-box.png" "$out/pause-${bw}.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    awk -v e="$error" 'BEGIN { exit !(e < 0.03) }'
}

# ===== 1. 1024 x 768, no window manager: a short match, 1:1 =====
start_screen plain 1024 768 || exit 1
start_game lobby || exit 1
check_lobby lobby

# --- The window carries the game's icon: 256 x 256, and its middle pixel is
# the picture's (as 0xAARRGGBB).
icon=$(xprop -id "$window" -notype 32c _NET_WM_ICON 2> /dev/null | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n')
IFS=, read -r r g b a <<< "$(convert "$assets/icon.png" -format "%[fx:round(255*p{128,128}.r)],%[fx:round(255*p{128,128}.g)],%[fx:round(255*p{128,128}.b)],%[fx:round(255*p{128,128}.a)]" info:)"
[ "$(sed -n '1,2p' <<< "$icon" | tr '\n' ' ')" = "256 256 " ] || fail "the window has no 256 x 256 icon"
[ "$(sed -n 32899p <<< "$icon")" = "$(((a << 24) + (r << 16) + (g << 8) + b))" ] ||
    fail "the window's icon is not the game's (middle pixel $(sed -n 32899p <<< "$icon"))"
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

# --- Space starts a match: the pre-start shows both heads, blinking in
# their players' colours (rose and white, darkened alike: no green in rose
# and half as much blue as red, grey for white). At the blink's dark end
# they are black, so a few shots are taken.
press space
sleep 0.3
# Pixels in the field of the rose hue (r, 0, about r/2) and of grey, both
# brighter than 50, counted from the field's colour histogram.
count_hues() {
    convert "$out/$1.png" -crop "$(crop 34 34 700 700)" +repage -depth 8 -format %c histogram:info:- |
        awk -F'[:(,)]' '{ n = $1 + 0; r = $3; g = $4; b = $5
            if (g == 0 && r > 50 && (b - r * 128 / 255) ^ 2 <= 1) rose += n
            if (r > 50 && r == g && g == b) grey += n }
            END { print rose + 0, grey + 0 }'
}
for attempt in 1 2 3 4 5; do
    shot prestart
    read -r rose grey <<< "$(count_hues prestart)"
    [ "$rose" -ge 10 ] && [ "$grey" -ge 10 ] && break
    sleep 0.07
done
[ "$rose" -ge 10 ] || fail "pre-start: no head of slot 0 in rose ($rose pixels)" prestart
[ "$grey" -ge 10 ] || fail "pre-start: no head of slot 8 in white ($grey pixels)" prestart
[ "$(brightest prestart 800 150 200 36)" -ge 100 ] || fail "pre-start: no score row for slot 0" prestart
[ "$(brightest prestart 800 200 200 36)" -ge 100 ] || fail "pre-start: no score row for slot 8" prestart
[ "$(brightest prestart 800 250 200 36)" = "0" ] || fail "pre-start: a third score row" prestart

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

quit_game
stop_screen

# ===== 2. larger screens without a window manager: the lobby scaled =====
start_screen bare-1920x1080 1920 1080 && start_game lobby-1920x1080 && check_lobby lobby-1920x1080 && quit_game
stop_screen
if cmake --install "$build" --prefix "$out/prefix" > "$out/install.log" 2>&1; then
    mkdir -p "$out/elsewhere/images"
    start_screen bare-1280x1024 1280 1024 && start_game lobby-1280x1024 "$out/prefix/bin/schlingora" "$out/elsewhere" &&
        check_lobby lobby-1280x1024 && quit_game
    stop_screen
else
    fail "cmake --install failed (log: $out/install.log)"
fi

# ===== 3. 1920 x 1080 under openbox: Alt+Tab, minimise =====
if start_screen openbox 1920 1080 wm && start_game lobby-wm; then
    check_lobby lobby-wm
    window_state() { xprop -id "$window" WM_STATE 2> /dev/null | sed -n 's/.*window state: //p'; }
    come_back() {
        xdotool windowactivate --sync "$window" 2> /dev/null
        for _ in $(seq 20); do [ "$(window_state)" = "Normal" ] && break; sleep 0.1; done
        sleep 0.4
    }

    # Alt+Tab as people type it: Alt held a moment (long enough for the
    # game to see slot 4's right control), then Tab.
    xdotool keydown Alt_L
    sleep 0.3
    xdotool key Tab
    sleep 0.1
    xdotool keyup Alt_L
    sleep 0.4
    [ "$(window_state)" = "Iconic" ] || fail "Alt+Tab did not minimise the window (state $(window_state))"
    come_back
    shot alt-tab
    check_nobody_joined alt-tab "after Alt+Tab"

    # Minimised during a running round: the pause shows on return and the
    # points are those of the moment it went away.
    press 1
    press Right
    press space
    sleep 2.7
    xwd -root -silent > "$out/away.xwd"
    xdotool windowminimize "$window"
    convert xwd:"$out/away.xwd" "$out/away.png"
    sleep 0.3
    [ "$(window_state)" = "Iconic" ] || fail "the window did not minimise (state $(window_state))"
    sleep 2
    come_back
    shot returned
    is_pause_screen returned || fail "back from the minimised window: no pause screen" returned
    press p
    sleep 0.3
    shot resumed
    is_pause_screen resumed && fail "P did not resume" resumed
    convert "$out/away.png" -crop "$(crop 790 140 234 120)" +repage "$out/panel-away.png"
    convert "$out/resumed.png" -crop "$(crop 790 140 234 120)" +repage "$out/panel-resumed.png"
    [ "$(compare -metric AE "$out/panel-away.png" "$out/panel-resumed.png" null: 2>&1)" = "0" ] ||
        fail "the points changed while the window was away (panel-away.png, panel-resumed.png)" resumed
    press Escape
    sleep 0.3
    quit_game
fi
stop_screen

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $out"
    exit 1
fi
echo "end-to-end: all checks passed (screenshots in $out)"
