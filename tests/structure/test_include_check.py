#!/usr/bin/env python3
"""scripts/include-check.py on small trees: what it lets through, what it refuses and how it says so."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(REPO, "scripts", "include-check.py")

GRAPH = """# graph
<!-- include-graph begin -->
| Layer | Folder | Job |
|---|---|---|
| 0 | `platform` | engine |
| 1 | `common` | shared |
| 2 | `fire` | fire |
| 2 | `audio_fx` | same layer as fire |
| 3 | `game` | top |
<!-- include-graph end -->
<!-- include-waivers begin -->
| File | Header | Reason |
|---|---|---|
{waivers}
<!-- include-waivers end -->
"""


class IncludeCheck(unittest.TestCase):
    def tree(self, files, waivers=""):
        root = tempfile.mkdtemp(prefix="include-check-")
        self.addCleanup(shutil.rmtree, root, True)
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "structure.md"), "w") as f:
            f.write(GRAPH.format(waivers=waivers))
        base = {"src/platform/core/Scene.h": "", "src/common/Gun.h": "", "src/fire/Fire.h": "",
                "src/audio_fx/Fx.h": "", "src/game/Game.h": ""}
        base.update(files)
        for rel, text in base.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return root

    def run_check(self, root):
        p = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, timeout=60)
        return p.returncode, p.stdout, p.stderr

    def test_downward_includes_pass(self):
        root = self.tree({"src/game/Game.cpp": '#include "game/Game.h"\n#include "fire/Fire.h"\n'
                                                '#include "common/Gun.h"\n#include "platform/core/Scene.h"\n'
                                                "#include <vector>\n",
                          "src/platform/app/Window.cpp": "#include <SDL2/SDL.h>\n#include <epoxy/gl.h>\n",
                          "apps/main.cpp": '#include "game/Game.h"\n'})
        rc, out, err = self.run_check(root)
        self.assertEqual(rc, 0, err)
        self.assertIn("every include follows the graph", out)

    def test_refusals_name_file_line_and_header(self):
        cases = [
            ("src/fire/Fire.cpp", '#include "fire/Fire.h"\n\n#include "game/Game.h"\n',
             "src/fire/Fire.cpp:3: fire may not include game/Game.h"),
            ("src/fire/Spread.cpp", '#include "audio_fx/Fx.h"\n',
             "src/fire/Spread.cpp:1: fire may not include audio_fx/Fx.h"),
            ("src/platform/core/Scene.cpp", '#include "common/Gun.h"\n',
             "src/platform/core/Scene.cpp:1: platform may not include common/Gun.h"),
            ("src/game/Sound.cpp", "#include <AL/al.h>\n",
             "src/game/Sound.cpp:1: only platform may include <AL/al.h>"),
            ("apps/main.cpp", "#include <btBulletDynamicsCommon.h>\n",
             "apps/main.cpp:1: only platform may include <btBulletDynamicsCommon.h>"),
            ("src/runner/Run.cpp", '#include "game/Game.h"\n',
             "src/runner/: folder not in the include graph"),
            ("src/game/Uses.cpp", '#include "runner/Run.h"\n',
             "src/game/Uses.cpp:1: runner/ is not in the include graph"),
        ]
        for rel, text, message in cases:
            with self.subTest(rel=rel):
                files = {rel: text}
                if "runner/Run.h" in text:
                    files["src/runner/Run.h"] = ""
                rc, _, err = self.run_check(self.tree(files))
                self.assertEqual(rc, 1)
                self.assertIn(message, err)
                self.assertIn("include(s) against the graph in docs/structure.md", err)

    def test_a_waiver_lets_one_include_through_until_it_goes(self):
        waiver = "| src/fire/Fire.cpp | game/Game.h | another branch |"
        rc, out, err = self.run_check(self.tree({"src/fire/Fire.cpp": '#include "game/Game.h"\n'}, waiver))
        self.assertEqual(rc, 0, err)
        self.assertIn("src/fire/Fire.cpp:1: fire may not include game/Game.h (waived: another branch)", out)
        # The same include in another file is not waived.
        rc, _, err = self.run_check(self.tree({"src/fire/Fire.cpp": '#include "game/Game.h"\n',
                                               "src/fire/Other.cpp": '#include "game/Game.h"\n'}, waiver))
        self.assertEqual(rc, 1)
        self.assertIn("src/fire/Other.cpp:1: fire may not include game/Game.h", err)
        # Once the include is gone, the waiver itself fails the check.
        rc, _, err = self.run_check(self.tree({"src/fire/Fire.cpp": '#include "fire/Fire.h"\n'}, waiver))
        self.assertEqual(rc, 1)
        self.assertIn("waiver src/fire/Fire.cpp -> game/Game.h matches no include any more", err)

    def test_a_missing_graph_is_an_error_not_a_pass(self):
        root = self.tree({})
        with open(os.path.join(root, "docs", "structure.md"), "w") as f:
            f.write("# no table\n")
        rc, _, err = self.run_check(root)
        self.assertNotEqual(rc, 0)
        self.assertIn("holds no include-graph table", err)

    def test_the_tree_follows_its_graph(self):
        rc, out, err = self.run_check(REPO)
        self.assertEqual(rc, 0, err)


if __name__ == "__main__":
    unittest.main()
