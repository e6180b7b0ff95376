#!/usr/bin/env python3
"""tools/check-layers against a tiny tree of its own: clean, it passes; with
one violation of each kind added, it fails and names the file, the include or
symbol, and the two layers."""

import importlib.machinery
import importlib.util
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent.parent.parent / "tools" / "check-layers"
CXX = shutil.which("c++") or shutil.which("g++")

# A clean miniature of the game: one file per layer, each using only below.
CLEAN = {
    "src/platform/platform.h": "#pragma once\nint TickCount();\n",
    "src/platform/platform.cpp": '#include "platform/platform.h"\nint TickCount() { return 7; }\n',
    "src/platform/fonts.cpp": (
        'extern "C" { void SDL_FreeSurface(void*); int TTF_Init(); }\n'
        "int OpenFonts() { SDL_FreeSurface(nullptr); return TTF_Init(); }\n"),
    "src/platform/sdl/backend.h": "#pragma once\nvoid UseSdlBackend();\n",
    "src/platform/sdl/backend.cpp": (
        '#include "platform/sdl/backend.h"\nextern "C" int SDL_Init(unsigned);\n'
        "void UseSdlBackend() { SDL_Init(0); }\n"),
    "src/data/game_state.h": "#pragma once\nstruct GameState { int phase; };\nextern GameState game;\n",
    "src/data/game_state.cpp": '#include "data/game_state.h"\nGameState game;\n',
    "src/pictures/assets.h": "#pragma once\nvoid LoadAssets();\n",
    "src/pictures/assets.cpp": (
        '#include "pictures/assets.h"\n#include "data/game_state.h"\n#include "platform/platform.h"\n'
        "void LoadAssets() { game.phase = TickCount(); }\n"),
    "src/presentation/frame.h": "#pragma once\nvoid DrawFrame();\n",
    "src/presentation/frame.cpp": (
        '#include "presentation/frame.h"\n#include "data/game_state.h"\n'
        "void DrawFrame() { game.phase++; }\n"),
    "src/rules/players/players.h": "#pragma once\nint ControlHeld();\n",
    "src/rules/players/players.cpp": '#include "rules/players/players.h"\nint ControlHeld() { return 1; }\n',
    "src/rules/modes/modes.h": "#pragma once\nvoid DrawWalls();\n",
    "src/rules/modes/modes.cpp": '#include "rules/modes/modes.h"\nvoid DrawWalls() {}\n',
    "src/rules/curves/curve.h": "#pragma once\nvoid Steer();\n",
    "src/rules/curves/curve.cpp": (
        '#include "rules/curves/curve.h"\n#include "rules/players/players.h"\n'
        "void Steer() { ControlHeld(); }\n"),
    "src/rules/items/items.h": "#pragma once\nvoid SpawnItem();\n",
    "src/rules/items/items.cpp": '#include "rules/items/items.h"\n#include "rules/curves/curve.h"\nvoid SpawnItem() { Steer(); }\n',
    "src/rules/round/phases.h": "#pragma once\nvoid MatchStep();\n",
    "src/rules/round/phases.cpp": (
        '#include "rules/round/phases.h"\n#include "presentation/frame.h"\n#include "rules/items/items.h"\n'
        "void MatchStep() { SpawnItem(); DrawFrame(); }\n"),
    "src/shell/shell.cpp": (
        '#include "pictures/assets.h"\n#include "rules/round/phases.h"\n'
        "void RunLoopPass() { LoadAssets(); MatchStep(); }\n"),
    "src/shell/main.cpp": '#include "platform/sdl/backend.h"\nint main() { UseSdlBackend(); }\n',
}

# One violation each: the files it changes, and the words its report must hold.
VIOLATIONS = {
    "upward include": (
        {"src/data/game_state.cpp": '#include "data/game_state.h"\n#include "rules/round/phases.h"\nGameState game;\n'},
        ["src/data/game_state.cpp:2", "rules/round/phases.h", "rules/round (layer 4)", "data (layer 1)"]),
    "include closing a module cycle": (
        {"src/rules/curves/curve.cpp": (
            '#include "rules/curves/curve.h"\n#include "rules/items/items.h"\n'
            "void Steer() {}\n")},
        ["src/rules/curves/curve.cpp:2", "rules/items/items.h", "rules/items uses rules/curves",
         "close a cycle"]),
    "upward call without an include": (
        {"src/presentation/frame.cpp": (
            '#include "presentation/frame.h"\nvoid MatchStep();\n'
            "void DrawFrame() { MatchStep(); }\n")},
        ["src/presentation/frame.cpp", "MatchStep()", "src/rules/round/phases.cpp",
         "rules/round (layer 4) is above presentation (layer 3)"]),
    "call closing a module cycle": (
        {"src/rules/players/players.cpp": (
            '#include "rules/players/players.h"\nvoid SpawnItem();\n'
            "int ControlHeld() { SpawnItem(); return 1; }\n")},
        ["src/rules/players/players.cpp", "SpawnItem()", "src/rules/items/items.cpp",
         "rules/items uses rules/players", "close a cycle"]),
    "call between unrelated modules of one layer": (
        {"src/rules/modes/modes.cpp": (
            '#include "rules/modes/modes.h"\nint ControlHeld();\n'
            "void DrawWalls() { ControlHeld(); }\n")},
        ["src/rules/modes/modes.cpp", "ControlHeld()", "src/rules/players/players.cpp",
         "rules/modes and rules/players are modules of layer 4"]),
    "call into the SDL backend from outside main": (
        {"src/platform/platform.cpp": (
            '#include "platform/platform.h"\nvoid UseSdlBackend();\n'
            "int TickCount() { UseSdlBackend(); return 7; }\n")},
        ["src/platform/platform.cpp", "UseSdlBackend()", "src/platform/sdl/backend.cpp",
         "only main.cpp may reach the SDL backend"]),
    "SDL call outside the backend": (
        {"src/platform/platform.cpp": (
            '#include "platform/platform.h"\nextern "C" unsigned SDL_GetTicks();\n'
            "int TickCount() { return SDL_GetTicks(); }\n")},
        ["src/platform/platform.cpp", "calls SDL_GetTicks", "SDL belongs to the SDL backend"]),
    "SDL call the fonts do not need": (
        {"src/platform/fonts.cpp": (
            'extern "C" { void SDL_FreeSurface(void*); int TTF_Init(); void SDL_Delay(unsigned); }\n'
            "int OpenFonts() { SDL_FreeSurface(nullptr); SDL_Delay(1); return TTF_Init(); }\n")},
        ["src/platform/fonts.cpp", "calls SDL_Delay", "SDL belongs to the SDL backend"]),
    "SDL header outside the backend": (
        # a header nothing compiles, so that the fixture builds without SDL
        {"src/platform/window.h": "#pragma once\n#include <SDL.h>\n"},
        ["src/platform/window.h:2", "<SDL.h>", "SDL belongs to the SDL backend"]),
}


def build(root):
    """Writes the object files where CMake would: build/CMakeFiles/<target>.dir/src/..."""
    for source in sorted(root.rglob("*.cpp")):
        rel = source.relative_to(root).as_posix()
        obj = root / "build" / "CMakeFiles" / "core.dir" / (rel + ".o")
        obj.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run([CXX, "-std=c++20", "-c", "-I", str(root / "src"), str(source), "-o", str(obj)],
                       check=True, capture_output=True)


def check(root):
    run = subprocess.run([sys.executable, str(CHECK), "--root", str(root), "--build", str(root / "build")],
                         capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


@unittest.skipIf(CXX is None, "no C++ compiler")
class CheckLayers(unittest.TestCase):
    def tree(self, changes):
        root = Path(tempfile.mkdtemp(prefix="check-layers-"))
        self.addCleanup(shutil.rmtree, root)
        for rel, text in {**CLEAN, **changes}.items():
            (root / rel).parent.mkdir(parents=True, exist_ok=True)
            (root / rel).write_text(text)
        build(root)
        return root

    def test_clean_tree_passes(self):
        status, out = check(self.tree({}))
        self.assertEqual(status, 0, out)
        self.assertIn("layers kept", out)
        self.assertRegex(out, r"\(\d+ object files\)")  # the symbols were read, not skipped

    def test_each_violation_is_reported(self):
        for name, (changes, words) in VIOLATIONS.items():
            with self.subTest(name):
                status, out = check(self.tree(changes))
                self.assertEqual(status, 1, out)
                lines = [line for line in out.splitlines() if not line.startswith("check-layers:")]
                self.assertEqual(len(lines), 1, out)  # this violation and nothing else
                for word in words:
                    self.assertIn(word, lines[0])

    def test_stale_objects_are_ignored(self):
        root = self.tree({})
        # An object left behind by a source that moved away must not count.
        stale = root / "build" / "CMakeFiles" / "core.dir" / "src" / "data" / "gone.cpp.o"
        shutil.copy(root / "build" / "CMakeFiles" / "core.dir" / "src" / "shell" / "shell.cpp.o", stale)
        status, out = check(root)
        self.assertEqual(status, 0, out)

    def test_cyclic_table_is_refused(self):
        loader = importlib.machinery.SourceFileLoader("check_layers", str(CHECK))
        module = importlib.util.module_from_spec(importlib.util.spec_from_loader("check_layers", loader))
        loader.exec_module(module)
        module.MAY_USE = {**module.MAY_USE, "rules/players": {"rules/round"}}
        problems = module.check_table()
        self.assertTrue(any("rules/players reaches itself" in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
