#!/usr/bin/env python3
"""Tests of check-layers.py on a copy of the project's sources: the copy as it
is passes, and each deliberately wrong include makes it fail, naming the file
and line."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SCRIPT = os.path.join(HERE, "check-layers.py")


def run_check(root):
    result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        ignore = shutil.ignore_patterns("build", "*.png")
        for top in ("addin", "platform"):
            shutil.copytree(os.path.join(ROOT, top), os.path.join(self.work, top), ignore=ignore)

    def tearDown(self):
        shutil.rmtree(self.work)

    def edit(self, relative, change):
        path = os.path.join(self.work, relative)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(change(text))

    def add_include(self, relative, include):
        self.edit(relative, lambda text: f'#include "{include}"\n' + text)

    def test_the_sources_as_they_are_pass(self):
        code, out = run_check(self.work)
        self.assertEqual(code, 0, out)

    def test_each_wrong_include_fails_with_its_file_and_line(self):
        cases = [
            ("addin/settings/uRegOptions.cpp", "dialogs/uQGTForm.h", "higher dialogs layer"),
            ("addin/core/uQGTGlobals.cpp", "ide/uQGTMenu.h", "higher integration layer"),
            ("addin/sourcesafe/uQGTItems.cpp", "operations/uQGTExecute.h", "higher operations layer"),
            ("addin/operations/uQGTExecute.cpp", "dialogs/uFrmExecuteLog.h", "higher dialogs layer"),
            ("addin/dialogs/uFrmFileList.cpp", "core/uQGTClient.h", "higher entry layer"),
            ("platform/vcl/Ui.cpp", "core/uQGTGlobals.h", "higher foundation layer"),
            ("platform/ide/IdeHost.cpp", "sourcesafe/uQGTItems.h", "not its own"),
            ("platform/sourcesafe/Session.cpp", "ide/uQGTMenu.h", "not its own"),
            ("platform/ide/IdeHost.cpp", "SSAuto.h", "not its own"),
            ("platform/sourcesafe/Session.cpp", "IdeInterfaces.h", "not its own"),
            ("platform/win/Processes.cpp", "IdeInterfaces.h", "higher contracts layer"),
            ("addin/sourcesafe/uQGTItems.cpp", "ssengine/Admin.h", "stand-in"),
        ]
        for source, include, reason in cases:
            with self.subTest(source=source, include=include):
                self.setUp()
                self.add_include(source, include)
                code, out = run_check(self.work)
                self.assertEqual(code, 1, out)
                self.assertIn(f"{source}:1: ", out)
                self.assertIn(reason, out)
                self.tearDown()
        self.setUp()  # for tearDown

    def test_a_stand_in_may_include_any_header_of_its_contract_folder(self):
        for folder, header, source in (("addin/ide/contract", "IdeNews.h", "platform/ide/IdeHost.cpp"),
                                       ("addin/sourcesafe/contract", "SSNews.h", "platform/sourcesafe/Session.cpp")):
            with self.subTest(folder=folder):
                with open(os.path.join(self.work, folder, header), "w", encoding="utf-8") as f:
                    f.write("#pragma once\n")
                self.add_include(source, header)
                code, out = run_check(self.work)
                self.assertEqual(code, 0, out)

    def test_a_class_with_a_meta_object_must_name_its_unit(self):
        self.edit("addin/dialogs/uFrmExecuteLog.h",
                  lambda text: text.replace('Q_CLASSINFO("Unit", "uFrmExecuteLog")', 'Q_CLASSINFO("Unit", "uFrmOther")'))
        code, out = run_check(self.work)
        self.assertEqual(code, 1, out)
        self.assertIn('addin/dialogs/uFrmExecuteLog.h: each Q_OBJECT class needs Q_CLASSINFO("Unit", "uFrmExecuteLog")', out)


if __name__ == "__main__":
    unittest.main()
