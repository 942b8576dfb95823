#!/usr/bin/env python3
"""The kind-switch checker on small trees made for each case: the switches
over the entity kind it must find, those it must let pass, and its allow-list
that only shrinks."""
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "tools", "check-kind-switches.py")

spec = importlib.util.spec_from_file_location("check_kind_switches", SCRIPT)
checker = importlib.util.module_from_spec(spec)
spec.loader.exec_module(checker)

KINDS = (
    "#pragma once\nnamespace CurveKind {\ninline constexpr int16_t Line = 1;\n"
    "inline constexpr int16_t Arc = 4;\n}  // namespace CurveKind\n"
)

QUALIFIED = "int F(int k)\n{\n    switch (k) {\n    case CurveKind::Line: return 1;\n    default: return 0;\n    }\n}\n"
BARE = (
    "using namespace CurveKind;\nint F(const C& c)\n{\n    switch (c.kind) {\n    case Arc:\n        return 2;\n"
    "    default: return 0;\n    }\n}\n"
)
# A switch over another enum, a kind named in a comment and a string, and a
# kind compared rather than switched on.
OTHER = (
    "int F(Brush b, int k)\n{\n    // case CurveKind::Line: in a comment\n    const char* s = \"case CurveKind::Arc:\";\n"
    "    if (k == CurveKind::Line)\n        return 3;\n    switch (b.kind) {\n    case BrushKind::Solid: return 1;\n"
    "    default: return 0;\n    }\n}\n"
)
# A switch over another enum holding a nested switch over the kind: one found, on the inner line.
NESTED = (
    "int F(Brush b, int k)\n{\n    switch (b.kind) {\n    case BrushKind::Solid: {\n        switch (k) {\n"
    "        case CurveKind::Arc: return 1;\n        default: return 0;\n        }\n    }\n    default: return 0;\n"
    "    }\n}\n"
)


def run(files, allowed=None):
    tree = {"core/model/entities/CCurve.h": KINDS}
    tree.update(files)
    with tempfile.TemporaryDirectory() as root:
        for rel, text in tree.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(text)
        return checker.check(root, allowed or {})


class CheckKindSwitchesTest(unittest.TestCase):
    def test_switches_over_the_kind_are_found_outside_the_homes(self):
        cases = [
            ("qualified labels", QUALIFIED, [3]),
            ("bare labels under using namespace", BARE, [4]),
            ("another enum, comments and strings", OTHER, []),
            ("nested inside another switch", NESTED, [5]),
        ]
        for name, text, lines in cases:
            with self.subTest(name):
                problems = run({"cam/Cut.cpp": text})
                if not lines:
                    self.assertEqual(problems, [])
                    continue
                self.assertEqual(len(problems), 1)
                self.assertIn(f"cam/Cut.cpp: 1 switch(es) over the entity kind (lines {lines[0]}), 0 allowed", problems[0])

    def test_the_kinds_homes_may_switch(self):
        self.assertEqual(run({"core/model/kinds/line/LineOps.cpp": QUALIFIED}), [])

    def test_bare_names_need_the_using_declaration(self):
        self.assertEqual(run({"ui/Panel.cpp": BARE.replace("using namespace CurveKind;\n", "")}), [])

    def test_the_allow_list_holds_its_number_and_only_shrinks(self):
        two = QUALIFIED + QUALIFIED.replace("int F(", "int G(")
        self.assertEqual(run({"ui/Panel.cpp": two}, {"ui/Panel.cpp": 2}), [])
        more = run({"ui/Panel.cpp": two}, {"ui/Panel.cpp": 1})
        self.assertEqual(len(more), 1)
        self.assertIn("2 switch(es)", more[0])
        fewer = run({"ui/Panel.cpp": QUALIFIED}, {"ui/Panel.cpp": 2})
        self.assertEqual(fewer, ["ui/Panel.cpp: 1 switch(es) over the entity kind now, 2 listed: lower its row in ALLOWED"])

    def test_the_tree_as_it_is_passes(self):
        self.assertEqual(checker.check(os.path.join(HERE, "..", "..")), [])


if __name__ == "__main__":
    unittest.main()
