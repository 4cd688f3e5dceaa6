#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""scripts/check_translations on a small tree: a finished translation passes, and each kind of
fault fails (a text without translation, an unfinished one, a text the program no longer has,
a value, key or file name lost, Japanese left in English); --update adds the new texts."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check_translations")
LUPDATE = sys.argv.pop(1) if len(sys.argv) > 1 else ""

SOURCE = """#define KARVO_TEXT(context, text) text
inline constexpr auto kA = KARVO_TEXT("karvo", "描画を中断します。");
inline constexpr auto kB = QT_TRANSLATE_NOOP("karvo", "ファイル %1 を stock1.txt に（Ctrl+S）");
"""


def ts(messages):
    body = "".join("<message><source>%s</source>%s</message>" % (s, t) for s, t in messages)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n<TS version="2.1" '
            'language="en" sourcelanguage="ja"><context><name>karvo</name>%s</context></TS>\n'
            % body)


GOOD_A = ("描画を中断します。", "<translation>Drawing stops.</translation>")
GOOD_B = ("ファイル %1 を stock1.txt に（Ctrl+S）",
          "<translation>File %1 to stock1.txt (Ctrl+S)</translation>")


class CheckTranslations(unittest.TestCase):
    def run_check(self, messages, update=False):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src", "model"))
            os.makedirs(os.path.join(root, "translations"))
            with open(os.path.join(root, "src", "model", "texts.h"), "w", encoding="utf-8") as f:
                f.write(SOURCE)
            path = os.path.join(root, "translations", "karvo_en.ts")
            with open(path, "w", encoding="utf-8") as f:
                f.write(ts(messages))
            cmd = [sys.executable, SCRIPT, "--root", root]
            if LUPDATE:
                cmd += ["--lupdate", LUPDATE]
            if update:
                cmd.append("--update")
            done = subprocess.run(cmd, capture_output=True, text=True)
            return done.returncode, done.stdout + done.stderr, open(path, encoding="utf-8").read()

    def test_finished_translations_pass(self):
        status, out, _ = self.run_check([GOOD_A, GOOD_B])
        self.assertEqual(status, 0, out)

    def test_each_fault_fails(self):
        cases = [
            ("no translation", [GOOD_A], "no finished translation: 'ファイル %1"),
            ("unfinished", [GOOD_A, (GOOD_B[0], '<translation type="unfinished">File %1 '
                                     'to stock1.txt (Ctrl+S)</translation>')],
             "no finished translation"),
            ("empty", [GOOD_A, (GOOD_B[0], "<translation></translation>")],
             "no finished translation"),
            ("gone from the program", [GOOD_A, GOOD_B, ("古い", "<translation>Old</translation>")],
             "a text the program no longer has: '古い'"),
            ("value lost", [GOOD_A, (GOOD_B[0], "<translation>File to stock1.txt (Ctrl+S)"
                                     "</translation>")], "loses '%1'"),
            ("key lost", [GOOD_A, (GOOD_B[0], "<translation>File %1 to stock1.txt</translation>")],
             "loses 'Ctrl+S'"),
            ("file name lost", [GOOD_A, (GOOD_B[0], "<translation>File %1 (Ctrl+S)</translation>")],
             "loses 'stock1.txt'"),
            ("Japanese left", [("描画を中断します。", "<translation>Drawing 中断.</translation>"),
                               GOOD_B], "Japanese left in the translation"),
        ]
        for name, messages, expected in cases:
            with self.subTest(name):
                status, out, _ = self.run_check(messages)
                self.assertEqual(status, 1, out)
                self.assertIn(expected, out)

    def test_update_adds_new_texts_unfinished_and_drops_gone_ones(self):
        status, out, after = self.run_check([GOOD_A, ("古い", "<translation>Old</translation>")],
                                            update=True)
        self.assertEqual(status, 0, out)
        self.assertIn("<source>ファイル %1 を stock1.txt に（Ctrl+S）</source>", after)
        self.assertIn('<translation type="unfinished">', after)
        self.assertIn("<translation>Drawing stops.</translation>", after)
        self.assertNotIn("古い", after)


if __name__ == "__main__":
    unittest.main()
