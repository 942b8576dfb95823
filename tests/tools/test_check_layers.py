#!/usr/bin/env python3
"""The layer checker on small trees made for each case: what it must find and
what it must let pass."""
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "tools", "check-layers.py")

spec = importlib.util.spec_from_file_location("check_layers", SCRIPT)
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)

# A folder target with a sub-folder target of its own, as core/geometry has.
BASE_TREE = {
    "platform/base/CMakeLists.txt": "ombrix_folder_library(ombrix_platform_base)\n",
    "platform/base/Text.h": "#pragma once\n",
    "core/geometry/CMakeLists.txt": (
        "ombrix_folder_library(ombrix_geometry PUBLIC_LIBS ombrix_platform_base)\nadd_subdirectory(solid)\n"
    ),
    "core/geometry/Point.h": '#pragma once\n#include "platform/base/Text.h"\n',
    "core/geometry/Point.cpp": '#include "core/geometry/Point.h"\n',
    "core/geometry/solid/CMakeLists.txt": "# Solids.\nombrix_folder_library(ombrix_solid PUBLIC_LIBS ombrix_geometry)\n",
    "core/geometry/solid/Box.h": '#pragma once\n#include "core/geometry/Point.h"\n',
    "core/geometry/solid/Box.cpp": '#include "core/geometry/solid/Box.h"\n#include "platform/base/Text.h"\n',
    "core/model/CMakeLists.txt": "ombrix_folder_library(ombrix_model PUBLIC_LIBS ombrix_geometry)\n",
    "core/model/Shape.h": "#pragma once\n",
    "core/model/Shape.cpp": '#include "core/model/Shape.h"\n',
    "tests/core/test_point.cpp": '#include "core/geometry/Point.h"\n',
}


def run(extra=None, ignore=()):
    files = dict(BASE_TREE)
    files.update(extra or {})
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(text)
        return check_layers.check(root, ignore)


class CheckLayersTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        self.assertEqual(run(), [])

    def test_circle_through_a_source_is_named_with_its_units(self):
        # Header and source are one unit: Shape.cpp -> Part.h, Part.cpp -> Shape.h.
        problems = run(
            {
                "core/model/Shape.cpp": '#include "core/model/Shape.h"\n#include "core/model/Part.h"\n',
                "core/model/Part.h": "#pragma once\n",
                "core/model/Part.cpp": '#include "core/model/Part.h"\n#include "core/model/Shape.h"\n',
            }
        )
        self.assertEqual(problems, ["include circle of 2 units in core/model: Part, Shape"])

    def test_ignored_folder_hides_only_its_own_circles(self):
        circle = {
            "core/model/Shape.h": '#pragma once\n#include "core/model/Part.h"\n',
            "core/model/Part.h": '#pragma once\n#include "core/model/Shape.h"\n',
            "core/geometry/Point.cpp": '#include "core/geometry/Point.h"\n#include "core/geometry/Line.h"\n',
            "core/geometry/Line.h": '#pragma once\n#include "core/geometry/Point.h"\n',
        }
        self.assertEqual(len(run(circle)), 2)
        self.assertEqual(
            run(circle, ["core/model"]), ["include circle of 2 units in core/geometry: Line, Point"]
        )

    def test_sub_folder_target_includes_only_what_it_links(self):
        problems = run({"core/geometry/solid/Box.cpp": '#include "core/geometry/solid/Box.h"\n#include "core/model/Shape.h"\n'})
        # Above its layer, and a target it does not link.
        self.assertIn(
            "core/geometry/solid/Box.cpp:2: ombrix_solid includes core/model/Shape.h of ombrix_model, "
            "a target it does not link",
            problems,
        )

    def test_parent_folder_does_not_include_its_sub_folder_target(self):
        problems = run({"core/geometry/Point.cpp": '#include "core/geometry/Point.h"\n#include "core/geometry/solid/Box.h"\n'})
        self.assertEqual(
            problems,
            [
                "core/geometry/Point.cpp:2: ombrix_geometry includes core/geometry/solid/Box.h of ombrix_solid, "
                "a target it does not link",
                "include circle of 2 units in core/geometry: Point, solid/Box",
            ],
        )

    def test_upward_include_between_layers(self):
        problems = run({"core/geometry/Point.cpp": '#include "core/geometry/Point.h"\n#include "core/model/Shape.h"\n'})
        self.assertIn("core/geometry/Point.cpp:2: includes core/model/Shape.h of core/model, a layer above core/geometry", problems)

    def test_dialog_framework_sits_under_the_dialog_folders(self):
        # The framework serves every dialog folder, so it never reaches up into one.
        problems = run(
            {
                "ui/framework/CBase.h": '#pragma once\n#include "ui/styles/CDialStyle.h"\n',
                "ui/styles/CDialStyle.h": "#pragma once\n",
            }
        )
        self.assertIn("ui/framework/CBase.h:2: includes ui/styles/CDialStyle.h of ui/styles, a layer above ui/framework", problems)
        self.assertEqual(
            run(
                {
                    "ui/framework/CBase.h": "#pragma once\n",
                    "ui/styles/CDialStyle.h": '#pragma once\n#include "ui/framework/CBase.h"\n',
                }
            ),
            [],
        )
        order = check_layers.FOLDER_ORDER
        self.assertLess(order.index("platform/qt"), order.index("ui/framework"))
        self.assertLess(order.index("ui/framework"), order.index("ui/views"))

    def test_folder_order_has_every_layer_once(self):
        self.assertEqual(len(check_layers.FOLDER_ORDER), len(set(check_layers.FOLDER_ORDER)))


if __name__ == "__main__":
    unittest.main()
