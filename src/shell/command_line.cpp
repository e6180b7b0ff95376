// The program's arguments. The game itself has none: everything it does is
// fixed, so --help and --version are all there is, and they never open a
// window (they work over ssh, in a package check, without a display).
#include "shell/command_line.h"

#include <cstring>

#include "shell/shell.h"

// Where an installed game keeps its pictures (set by the build).
#ifndef SCHLINGORA_DATA_DIR
#define SCHLINGORA_DATA_DIR "/usr/local/share/schlingora"
#endif

namespace {

constexpr const char* USAGE = R"(Usage: schlingora [--help | --version]

Schlingora is a full-screen arcade game for one to ten players on one keyboard
and mouse. Every player steers a curve that leaves a trail; running into any
trail kills it, and every death gives each curve still alive a point. Items on
the field change the curves and the field. With no argument the game starts.

Controls (left, right), taken by their place on the keyboard:
  player 1: 1, Q                 player 6:  V, B
  player 2: 4, 5                 player 7:  comma, full stop
  player 3: 7, 8                 player 8:  Page Down, Page Up
  player 4: F11, F12             player 9:  Arrow left, Arrow right
  player 5: left Ctrl, left Alt  player 10: left, right mouse button

Lobby:    each player joins and steps through the free colours with either of
          their controls (the black swatch: not playing); F1 and F2 choose the
          game mode; Space starts the match; Escape quits.
Match:    the two controls steer; P pauses and resumes; Escape returns to the
          lobby.
Results:  Space or Escape returns to the lobby.
Any:      M switches the sound off and on.

Pictures: the game loads its pictures (the folders items, modi, images and
levels) from the working directory when it holds them, else from beside the
program, else from the installed data directory
)" SCHLINGORA_DATA_DIR R"(.

Options:
  --help      show this text and exit
  --version   show the name and build and exit
)";

} // namespace

int HandleCommandLine(int argc, const char* const argv[], std::FILE* out, std::FILE* err) {
    if (argc <= 1) return RUN_THE_GAME;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, out);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "Schlingora r%d\n", BUILD_NUMBER);
        return 0;
    }
    std::fprintf(err, "schlingora: unknown argument '%s'\n\n%s", argv[1], USAGE);
    return 2;
}
