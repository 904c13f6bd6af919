#!/usr/bin/env python3
"""The call-backs checker on small trees written into a temporary folder:
typed bridges, controls' actions, observers and selectors in comments or
strings are not counted; each way of making an OFDelegate from a selector
is; a file over its listed count fails naming it, a listed count above the
file's fails so the list only shrinks, and a malformed line is an error of
its own."""
import os
import unittest

from checker_tree import run_on_tree

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "callbacks.py")

# Nothing here is a request's call-back made from a selector.
GOOD = {
    "online/pages/a/Typed.cpp": """\
#include "online/pages/a/Typed.h"
// OFDelegate(this, CORE_SELECTOR(Typed, old)) was the old way.
void Typed::load() {
    const char* text = "OFDelegate(this, CORE_SELECTOR(Typed, done))";
    auto bridge = OFCallbackBridge<OFUser>::make([this](OFUser* user) { show(user); });
    service->getUser("1", bridge->onSuccess(), bridge->onFailure());
    button->addTarget(this, CORE_SELECTOR(Typed, pressed), ui::ControlEvent::TouchUpInside);
    center.addObserver(this, CORE_SELECTOR(Typed, changed), "Changed");
    const Entry entries[] = {{"Help", CORE_SELECTOR(Typed, onHelp)}};
    OFDelegate empty;
    use(OFDelegate(), CORE_SELECTOR(Typed, later));
}
""",
    "online/pages/a/tests/T.cpp": "OFDelegate d(this, CORE_SELECTOR(T, done));\n",
    "online/pages/a/testing/F.cpp": "OFDelegate d(this, CORE_SELECTOR(F, done));\n",
    "online/other/Outside.cpp": "OFDelegate d(this, CORE_SELECTOR(Outside, done));\n",
}

# Each way a page makes an OFDelegate from a selector, one a line.
SELECTOR_CALLBACKS = """\
void Page::load() {
    service->get(OFDelegate(this, CORE_SELECTOR(Page, loaded)), failed);
    const OFDelegate failed(this, CORE_SELECTOR(Page, failed));
    service->remove(id, OFDelegate(this, CORE_SELECTOR(Page, removed), user.get()));
    OFDelegate braced{this, CORE_SELECTOR(Page, braced)};
    service->put(OFDelegate(
        this,
        CORE_SELECTOR(Page, split)));
}
"""


def run_checker(files, listed=""):
    return run_on_tree(
        CHECKER, {**files, "callbacks.txt": listed}, lambda root: ["--allowed", os.path.join(root, "callbacks.txt")]
    )


class CallbacksCheckerTest(unittest.TestCase):
    def test_typed_bridges_actions_observers_and_texts_are_not_counted(self):
        code, out = run_checker(GOOD)
        self.assertEqual(code, 0, out)
        self.assertIn("0 call-backs by selector in 0 files", out)
        self.assertIn("1 typed bridges", out)

    def test_a_file_is_held_to_its_listed_count_which_only_shrinks(self):
        page = {**GOOD, "online/pages/b/Page.cpp": SELECTOR_CALLBACKS}
        cases = [
            # (name, list, status, shown)
            ("unlisted", "", 1, "online/pages/b/Page.cpp: 5 call-backs by selector, 0 allowed"),
            ("listed below its count", "online/pages/b/Page.cpp: 4\n", 1, "5 call-backs by selector, 4 allowed"),
            ("listed at its count", "online/pages/b/Page.cpp: 5\n", 0, "5 call-backs by selector in 1 files"),
            ("listed above its count", "online/pages/b/Page.cpp: 6\n", 1,
             "callbacks.txt:1: online/pages/b/Page.cpp lists 6, the file has 5: lower it to 5"),
            ("listed, now without any", "# kept\nonline/pages/a/Typed.cpp: 1\nonline/pages/b/Page.cpp: 5\n", 1,
             "callbacks.txt:2: online/pages/a/Typed.cpp lists 1, the file has 0: remove the line"),
        ]
        for name, listed, status, shown in cases:
            with self.subTest(name):
                code, out = run_checker(page, listed)
                self.assertEqual(code, status, out)
                self.assertIn(shown, out)

    def test_a_line_without_its_count_is_an_error_of_its_own(self):
        code, out = run_checker(GOOD, "online/pages/b/Page.cpp: many\n")
        self.assertEqual(code, 2, out)


if __name__ == "__main__":
    unittest.main()
