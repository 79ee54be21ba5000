#!/usr/bin/env python3
"""The demo's splash has its buttons exactly where the demo's description
puts the regions, and the frame check finds a region that misses them."""

import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import disc  # noqa: E402


class Splash(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rects = disc.regions(os.path.join(here, "disc.toml"))
        cls.bmp = disc.draw_splash(cls.rects)

    def test_the_buttons_lie_on_the_descriptions_regions(self):
        self.assertEqual(disc.frame_problems(self.bmp, self.rects), [])

    def test_a_region_that_misses_its_button_is_found(self):
        for name, shifted in (("start", (41, 330, 210, 420)), ("exit", (430, 330, 600, 421)),
                              ("install", (235, 330, 405, 479))):
            with self.subTest(name):
                rects = dict(self.rects, **{name: shifted})
                self.assertRegex("\n".join(disc.frame_problems(self.bmp, rects)), f"^{name}: ")


if __name__ == "__main__":
    unittest.main()
