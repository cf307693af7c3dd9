#!/usr/bin/env python3
"""The layering check on small source trees made here: a sound tree passes, and each planted
fault makes the check fail and name the file and line."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_layers.py")
sys.path.insert(0, HERE)
import check_layers  # noqa: E402

# A sound tree: each layer includes the one below, each qt/ side its core and Qt.
SOUND = {
    "src/platform/Store.h": "#include <string>\n",
    "src/platform/qt/Window.h": "#include <QWidget>\n#include \"platform/Store.h\"\n",
    "src/foundation/Numbers.h": "#include \"platform/Store.h\"\n",
    "src/resources/Bitmaps.cpp": "#include \"foundation/Numbers.h\"\n",
    "src/foundation/qt/Dialog.cpp": "#include <QDialog>\n#include \"resources/Bitmaps.h\"\n"
                                    "#include \"platform/qt/Window.h\"\n",
    "src/resources/Bitmaps.h": "#include <cstdint>\n",
    "src/storage/Chunk.h": "#include \"foundation/Numbers.h\"\n",
    "src/storage/Chunk_test.cpp": "#include \"storage/ChunkTestSupport.h\"\n#include \"testsupport/TestEnv.h\"\n",
    "src/storage/ChunkTestSupport.h": "#include \"coursebuilder/Builder.h\"\n",
    "src/scoring/Book.h": "#include \"storage/Chunk.h\"\n",
    "src/questions/Question.h": "#include \"scoring/Book.h\"\n",
    "src/shell/View.cpp": "#include <QMainWindow>\n#include \"questions/Question.h\"\n#include \"storage/qt/Pages.h\"\n",
    "src/storage/qt/Pages.h": "#include \"foundation/qt/Dialog.h\"\n#include \"storage/Chunk.h\"\n",
    "src/foundation/qt/Dialog.h": "#include <QDialog>\n",
    "src/testsupport/TestEnv.h": "#include <string>\n",
    "src/testsupport/qt/TestMainQt.cpp": "#include <QApplication>\n#include \"testsupport/TestEnv.h\"\n",
    "tools/coursebuilder/Builder.h": "#include \"storage/Chunk.h\"\n",
    # The window layer runs the dialogs' and menus' modal loops; loops that are not a dialog's or a
    # menu's run anywhere.
    "src/platform/qt/Modal.cpp": "#include <QDialog>\n#include <QMenu>\n"
                                 "int RunModal(QDialog& dialog) { return dialog.exec(); }\n"
                                 "QAction* RunMenu(QMenu& menu, QPoint at) { return menu.exec(at); }\n",
    "src/storage/qt/Loops.cpp": "#include <QEventLoop>\n#include <QMenu>\nvoid Wait(QMenu& menu) {\n"
                                "  QEventLoop loop;\n  loop.exec();\n  platform::RunMenu(menu, QPoint());\n"
                                "  // not QMessageBox::warning(...) nor dialog.exec() nor menu.exec(at)\n}\n",
}


def make_tree(root, extra):
    for rel, text in {**SOUND, **extra}.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def run_check(extra):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, extra)
        faults = check_layers.check(root)
        return (1 if faults else 0), "".join(f + "\n" for f in faults)


class CheckLayers(unittest.TestCase):
    def test_sound_tree_passes(self):
        code, out = run_check({})
        self.assertEqual((code, out), (0, ""))

    def test_each_planted_fault_fails_naming_the_place(self):
        cases = [
            # planted file, its text, what the fault line says
            ("src/storage/Guid.cpp", "#include <cstdint>\n#include <QString>\n",
             "src/storage/Guid.cpp:2: Qt header <QString> in the Qt-free storage"),
            ("src/platform/Files.cpp", "#include <QtCore/QFile>\n",
             "src/platform/Files.cpp:1: Qt header <QtCore/QFile> in the Qt-free platform"),
            ("src/platform/Files.cpp", "#include <QtCore/qstring.h>\n",
             "src/platform/Files.cpp:1: Qt header <QtCore/qstring.h> in the Qt-free platform"),
            ("src/platform/Files.cpp", "#include <QtCore/private/qobject_p.h>\n",
             "src/platform/Files.cpp:1: Qt header <QtCore/private/qobject_p.h> in the Qt-free platform"),
            ("src/storage/Guid.cpp", "#include <qt6/QtCore/QString>\n",
             "src/storage/Guid.cpp:1: Qt header <qt6/QtCore/QString> in the Qt-free storage"),
            ("src/media/Wave.cpp", "#include <qt6/QtMultimedia/6.4.2/QtMultimedia/private/qaudio_p.h>\n",
             "src/media/Wave.cpp:1: Qt header <qt6/QtMultimedia/6.4.2/QtMultimedia/private/qaudio_p.h> in the Qt-free media"),
            ("src/images/Dib.cpp", "#include <qimage.h>\n",
             "src/images/Dib.cpp:1: Qt header <qimage.h> in the Qt-free images"),
            ("src/media/Wave.cpp", "#include <QtMultimedia>\n",
             "src/media/Wave.cpp:1: Qt header <QtMultimedia> in the Qt-free media"),
            ("src/richtext/Doc.cpp", "#include \"QtGui/qfont.h\"\n",
             "src/richtext/Doc.cpp:1: Qt header <QtGui/qfont.h> in the Qt-free richtext"),
            ("src/scoring/Score.cpp", "#include \"foundation/qt/Dialog.h\"\n",
             "src/scoring/Score.cpp:1: \"foundation/qt/Dialog.h\" brings Qt into the Qt-free scoring"),
            ("src/foundation/Bar.h", "#include \"storage/Chunk.h\"\n",
             "src/foundation/Bar.h:1: \"storage/Chunk.h\" is in storage, a layer above foundation"),
            ("src/foundation/qt/Bar.cpp", "#include \"storage/Chunk.h\"\n",
             "src/foundation/qt/Bar.cpp:1: \"storage/Chunk.h\" is in storage, a layer above foundation/qt"),
            ("src/platform/Box.cpp", "\n#include \"resources/Bitmaps.h\"\n",
             "src/platform/Box.cpp:2: \"resources/Bitmaps.h\" is in resources, a layer above platform"),
            ("src/storage/Doc.cpp", "#include \"shell/View.h\"\n",
             "src/storage/Doc.cpp:1: \"shell/View.h\" is in shell, a layer above storage"),
            ("src/storage/Doc.cpp", "#include \"coursebuilder/Builder.h\"\n",
             "src/storage/Doc.cpp:1: \"coursebuilder/Builder.h\" is for tests only, included by library code"),
            # The same includes spelt with ".." and ".": judged by where they lead.
            ("src/platform/Box.cpp", "#include \"platform/../foundation/Numbers.h\"\n",
             "src/platform/Box.cpp:1: \"platform/../foundation/Numbers.h\" is in foundation, a layer above platform"),
            ("src/platform/Box.cpp", "#include \"../foundation/Numbers.h\"\n",
             "src/platform/Box.cpp:1: \"../foundation/Numbers.h\" is in foundation, a layer above platform"),
            ("src/storage/Doc.cpp", "#include \"./shell/View.h\"\n",
             "src/storage/Doc.cpp:1: \"./shell/View.h\" is in shell, a layer above storage"),
            ("src/scoring/Score.cpp", "#include \"scoring/../foundation/qt/Dialog.h\"\n",
             "src/scoring/Score.cpp:1: \"scoring/../foundation/qt/Dialog.h\" brings Qt into the Qt-free scoring"),
            # Project headers in angle brackets: the compiler finds them through the same
            # include folders, so they are judged alike.
            ("src/platform/Box.cpp", "#include <vector>\n#include <foundation/Numbers.h>\n",
             "src/platform/Box.cpp:2: <foundation/Numbers.h> is in foundation, a layer above platform"),
            ("src/scoring/Score.cpp", "#include <foundation/qt/Dialog.h>\n",
             "src/scoring/Score.cpp:1: <foundation/qt/Dialog.h> brings Qt into the Qt-free scoring"),
            ("src/storage/Doc.cpp", "#include <coursebuilder/Builder.h>\n",
             "src/storage/Doc.cpp:1: <coursebuilder/Builder.h> is for tests only, included by library code"),
            ("src/storage/Doc.cpp", "#include <shell/View.h>\n",
             "src/storage/Doc.cpp:1: <shell/View.h> is in shell, a layer above storage"),
            ("src/newthing/Thing.h", "#include <string>\n",
             "src/newthing/Thing.h: folder src/newthing has no layer"),
            # A box or dialog whose modal loop is not the window layer's.
            ("src/shell/Ask.cpp", "#include <QMessageBox>\nvoid Ask() { QMessageBox::warning(nullptr, \"a\", \"b\"); }\n",
             "src/shell/Ask.cpp:2: a box or dialog runs a modal loop of its own"),
            ("src/richtext/qt/Pick.cpp", "#include <QFileDialog>\nQString Pick() {\n"
             "  return QFileDialog::getOpenFileName(nullptr);\n}\n",
             "src/richtext/qt/Pick.cpp:3: a box or dialog runs a modal loop of its own"),
            ("src/scoring/qt/Print.cpp", "#include <QPrintDialog>\nvoid Print(QPrinter* printer) {\n"
             "  QPrintDialog dialog(printer);\n  dialog.exec();\n}\n",
             "src/scoring/qt/Print.cpp:4: a box or dialog runs a modal loop of its own"),
            ("src/foundation/qt/Own.cpp", "#include <QDialog>\nint COwn::Run() { return exec(); }\n",
             "src/foundation/qt/Own.cpp:2: a box or dialog runs a modal loop of its own"),
            # A popup menu's loop of its own lets a page's timed actions through under it.
            ("src/richtext/qt/Menu.cpp", "#include <QMenu>\nvoid CBox::Context(QPoint at) {\n"
             "  QMenu menu(this);\n  menu.exec(at);\n}\n",
             "src/richtext/qt/Menu.cpp:4: a box or dialog runs a modal loop of its own"),
            ("src/media/qt/Pop.cpp", "#include <QMenu>\nQAction* Pop(QList<QAction*> items) {\n"
             "  return QMenu::exec(items, QCursor::pos());\n}\n",
             "src/media/qt/Pop.cpp:3: a box or dialog runs a modal loop of its own"),
        ]
        for rel, text, fault in cases:
            extra = {rel: text}
            if rel.startswith("src/shell") or "shell/View.h" in text:
                extra["src/shell/View.h"] = "#include <QWidget>\n"
            with self.subTest(rel=rel, text=text):
                code, out = run_check(extra)
                self.assertEqual(code, 1)
                self.assertEqual(len(out.splitlines()), 1, out)
                self.assertTrue(out.startswith(fault), out)

    def test_the_command_fails_on_a_planted_qt_include_and_an_upward_include(self):
        # What CTest runs: the exit status and the fault lines on standard output.
        for rel, text in [("src/storage/Guid.cpp", "#include <QWidget>\n"),
                          ("src/platform/Box.h", "#include \"foundation/Numbers.h\"\n")]:
            with self.subTest(rel=rel), tempfile.TemporaryDirectory() as root:
                make_tree(root, {rel: text})
                done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
                self.assertEqual(done.returncode, 1)
                self.assertTrue(done.stdout.startswith(rel + ":1: "), done.stdout)
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {})
            self.assertEqual(subprocess.run([sys.executable, CHECK, root]).returncode, 0)

    def test_header_used_by_library_code_is_not_test_code(self):
        # ChunkTestSupport.h may reach the course builder only while tests alone include it.
        code, out = run_check({"src/storage/Chunk.cpp": "#include \"storage/ChunkTestSupport.h\"\n"})
        self.assertEqual(code, 1)
        self.assertIn("src/storage/ChunkTestSupport.h:1: \"coursebuilder/Builder.h\" is for tests only", out)


if __name__ == "__main__":
    unittest.main()
