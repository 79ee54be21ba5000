#!/usr/bin/env python3
"""The disc script's checks find the faults a disc can have: a folder and an
image made from stand-in programs, then spoilt one way at a time."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import disc  # noqa: E402


class DiscChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="disc-test-")
        programs = {}
        for name in disc.PROGRAMS:
            source = os.path.join(cls.work, name.replace("/", "_"))
            with open(source, "wb") as f:
                f.write(b"MZ stand-in for " + name.encode())
            programs[name] = source
        cls.good = os.path.join(cls.work, "good")
        disc.assemble(cls.good, programs)
        cls.good_image = os.path.join(cls.work, "good.iso")
        disc.make_iso(cls.good, cls.good_image)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def setUp(self):
        self.folder = os.path.join(self.work, self.id().rsplit(".", 1)[-1])
        shutil.copytree(self.good, self.folder)
        self.image = self.good_image

    def tearDown(self):
        shutil.rmtree(self.folder)

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def problems(self):
        return "\n".join(disc.check(self.folder, self.image))

    def test_the_assembled_disc_and_its_image_pass(self):
        self.assertEqual(self.problems(), "")

    def test_spoilt_text_files_are_found(self):
        autorun = self.read("autorun.inf")
        cases = [
            ("autorun.inf", autorun.replace(b"\r\n", b"\n"), "line end other than CR LF"),
            ("autorun.inf", b"\xef\xbb\xbf" + autorun, "byte-order mark"),
            ("autorun.inf", autorun + b"UseAutoPlay=1\r\n", "UseAutoPlay"),
            ("autorun.inf", autorun.replace(b"open=Tapstart.exe", b"open=setup.exe"), "open= does not name"),
            ("autorun.inf", autorun.replace(b"action=", b"actions="), "no action="),
            ("tapstart.txt", self.read("tapstart.txt").rstrip(b"\r\n"), "does not end with CR LF"),
        ]
        for name, data, expected in cases:
            with self.subTest(expected):
                self.write(name, data)
                self.assertIn(expected, self.problems())
                self.write(name, self.read_good(name))

    def read_good(self, name):
        with open(os.path.join(self.good, name), "rb") as f:
            return f.read()

    def test_a_region_line_that_misses_the_drawn_frame_is_found(self):
        text = self.read("tapstart.txt").decode("cp1252").split("\r\n")
        for index, shifted in ((4, "41 330 210 420"), (5, "430 330 600 421"), (6, "235 330 405")):
            with self.subTest(shifted):
                lines = list(text)
                lines[index] = shifted
                self.write("tapstart.txt", "\r\n".join(lines).encode("cp1252"))
                self.assertRegex(self.problems(), "frame|not four numbers")

    def test_a_missing_or_extra_file_is_found(self):
        os.remove(os.path.join(self.folder, "Kestrix.exe"))
        self.write("notes.txt", b"x\r\n")
        problems = self.problems()
        self.assertIn("Kestrix.exe missing from the disc folder", problems)
        self.assertIn("notes.txt in the disc folder but not one of its files", problems)

    def test_an_image_that_differs_from_the_folder_is_found(self):
        self.write("Tapstart.exe", b"MZ another build")
        problems = self.problems()
        self.assertIn("Joliet: Tapstart.exe differs", problems)
        self.assertIn("ISO 9660: TAPSTART.EXE differs", problems)
        self.write("Tapstart.exe", self.read_good("Tapstart.exe"))
        os.remove(os.path.join(self.folder, "readme.txt"))
        self.assertIn("Joliet: readme.txt in the image but not in the folder", self.problems())

    def test_compare_takes_any_disc_by_its_joliet_tree(self):
        self.write("A Long Name For Windows.txt", b"long\r\n")
        image = os.path.join(self.work, "long.iso")
        made = subprocess.run(["xorriso", "-as", "mkisofs", "-quiet", "-J", "-V", "OTHER", "-o", image, self.folder],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(made.returncode, 0)
        self.assertEqual(disc.image_problems(self.folder, image, joliet_only=True), [])
        self.write("A Long Name For Windows.txt", b"changed\r\n")
        self.assertIn("Joliet: A Long Name For Windows.txt differs",
                      "\n".join(disc.image_problems(self.folder, image, joliet_only=True)))
        os.remove(image)

    def test_names_beyond_the_image_formats_limits_are_refused(self):
        cases = [
            ("a name with spaces.txt", "not an 8.3 name"),
            ("x" * 65 + ".txt", "not a Joliet name"),
            ("semi;colon.txt", "not a Joliet name"),
            ("TAPSTART.EXE", "same name as"),
        ]
        for name, expected in cases:
            with self.subTest(name):
                self.write(name, b"x")
                self.assertIn(expected, "\n".join(disc.name_problems(self.folder)))
                os.remove(os.path.join(self.folder, name))
        with self.assertRaises(SystemExit):
            self.write("a name with spaces.txt", b"x")
            disc.make_iso(self.folder, os.path.join(self.work, "refused.iso"))
        self.assertFalse(os.path.exists(os.path.join(self.work, "refused.iso")))

    def test_extracting_the_image_gives_the_folder_back(self):
        out = os.path.join(self.work, "extracted")
        os.makedirs(os.path.join(out, "old"))
        disc.write_folder(out, disc.IsoImage(self.image).files(joliet=True))
        try:
            self.assertEqual(disc.folder_files(out), disc.folder_files(self.good))
        finally:
            shutil.rmtree(out)


if __name__ == "__main__":
    unittest.main()
