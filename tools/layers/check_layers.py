#!/usr/bin/env python3
"""Checks the include layering of the sources: check_layers.py <source root>.

Each folder below src/ belongs to a layer; a file may include from its own layer and the layers
below it, never from above. A folder's qt/ side sits just above its Qt-free core: it may include
its own core and everything below, and only qt/ folders and the shell may include Qt. Test code
(tests, benchmarks, fuzz targets, testing/ folders and the headers only they include) may also
include the test mains (src/testsupport) and the developer tools (tools/), which sit above
everything else. Library code outside the window layer (src/platform/qt) runs no box, dialog or
popup menu through a modal loop of its own (exec() of a dialog or a menu, Qt's static boxes and
choosers): every one goes through the window layer's one modal road (RunModal, RunSelfEndingModal,
RunMenu, the message boxes), which holds what must stand still while a person reads it. Prints one line per fault and exits 1
when there is any.
"""
import os
import re
import sys

# Rank of each folder's Qt-free core; its qt/ side ranks half a step above. Subsystems share a
# rank and may use each other. The resources (templates, control ids, skin bitmaps) read their
# bytes with foundation's readers and are drawn by the dialog framework on foundation's Qt side.
LAYERS = {
    "platform": 0.0,
    "foundation": 1.0,
    "resources": 1.25,
    "storage": 2.0,
    "richtext": 3.0,
    "images": 3.0,
    "media": 3.0,
    "questions": 3.0,
    "scoring": 3.0,
    "publishing": 3.0,
    "shell": 4.0,
}
QT_SIDE = 0.5
# Folders whose every file may use Qt: the application itself.
QT_FOLDERS = {"shell"}
# Reachable from test code only, whatever the layer.
TEST_ONLY = {"testsupport"}
TOOLS_RANK = 10.0

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Qt's headers in every spelling: <QString>, <QtCore/QString>, <qstring.h>, <QtCore/qstring.h>,
# <QtCore> (a whole module), anything inside a module's folder (<QtCore/private/qobject_p.h>,
# <QtCore/6.4.2/QtCore/private/...>), each of these behind the install folder <qt6/...>, with
# angle brackets or quotes.
QT_HEADER = re.compile(r"^(qt[56]/)?(Qt[A-Za-z]*/.+|Q[A-Za-z0-9]+(\.h)?|q[a-z0-9_]+\.h)$")
GENERATED_QT = re.compile(r"(^|/)(moc_[^/]*|ui_[^/]*|[^/]*\.moc)$")

# The window layer's folder, the one place a dialog's modal loop runs.
MODAL_ROAD = "src/platform/qt/"
# Qt's boxes and choosers that run their own modal loop: QMessageBox::warning(...),
# QFileDialog::getOpenFileName(...), QInputDialog::getText(...), QColorDialog::getColor(...).
QT_STATIC_BOX = re.compile(r"\bQ(MessageBox::(information|warning|critical|question|about|aboutQt)|"
                           r"(File|Color|Font|Input)Dialog::get\w*|Menu::exec)\s*\(")
# A dialog or menu object of Qt's (QDialog, QFileDialog, QPrintDialog, QMessageBox, QWizard, QMenu,
# ...) declared in the file, whose exec() would run its loop; exec() of the dialog itself, in its
# own class.
QT_DIALOG_DECL = re.compile(r"\b(Q\w*Dialog|QMessageBox|QWizard|QErrorMessage|QMenu)\b\s*[*&]?\s*(\w+)\s*[({;=]")
OWN_EXEC = re.compile(r"(^|[^\w.>:])(QDialog::)?exec\s*\(\s*\)")


class Unit:
    """Where a file or an included header sits."""

    def __init__(self, area, folder, qt_side):
        self.area = area  # "src" or "tools"
        self.folder = folder  # first folder below src/ or tools/
        self.qt_side = qt_side

    def name(self):
        return f"{self.folder}/qt" if self.qt_side else self.folder

    def rank(self):
        if self.area == "tools":
            return TOOLS_RANK
        return LAYERS[self.folder] + (QT_SIDE if self.qt_side else 0.0)

    def may_use_qt(self):
        return self.qt_side or (self.area == "src" and self.folder in QT_FOLDERS)


def unit_of(rel):
    parts = rel.split("/")
    if len(parts) < 3 or parts[0] not in ("src", "tools"):
        return None
    return Unit(parts[0], parts[1], len(parts) > 3 and parts[2] == "qt")


def is_test_file(rel):
    base = os.path.basename(rel)
    return (base.endswith(("_test.cpp", "_fuzz.cpp", "_testing.h")) or base.startswith("bench_")
            or "/testing/" in rel)


def collect(root):
    files = {}
    for area in ("src", "tools"):
        for dirpath, _, names in os.walk(os.path.join(root, area)):
            for n in names:
                if n.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(dirpath, n)
                    files[os.path.relpath(path, root).replace(os.sep, "/")] = path
    return files


def includes_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def resolve(root, rel, target, files, bracket='"'):
    """The repository path of an include, or None for one outside the sources. The compiler looks
    for a project header in angle brackets through the same include folders (src/, tools/) as for
    a quoted one, so <foundation/X.h> is judged like "foundation/X.h"; only a quoted one is also
    looked for beside the including file."""
    # Normalised, so that "platform/../foundation/X.h" is judged by the file it names.
    candidates = [f"src/{target}", f"tools/{target}"]
    if bracket == '"':
        candidates.insert(1, os.path.join(os.path.dirname(rel), target))
    for c in candidates:
        c = os.path.normpath(c).replace(os.sep, "/")
        if c in files:
            return c
    return None


def modal_loops_of(path):
    """The lines of a file that run a box or dialog through a modal loop of their own."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = [line.split("//", 1)[0] for line in f]
    dialogs = {m.group(2) for line in lines for m in QT_DIALOG_DECL.finditer(line)}
    for number, line in enumerate(lines, 1):
        if QT_STATIC_BOX.search(line) or OWN_EXEC.search(line):
            yield number
            continue
        for m in re.finditer(r"\b(\w+)\s*(\.|->)\s*exec\s*\(", line):
            if m.group(1) in dialogs:
                yield number
                break


def spelt(bracket, target):
    """An include as written: "x/Y.h" or <x/Y.h>."""
    return f'"{target}"' if bracket == '"' else f"<{target}>"


def check(root):
    files = collect(root)
    faults = []
    edges = {}  # file -> [(line, kind, value)], kind "qt" or a repository path
    for rel, path in sorted(files.items()):
        unit = unit_of(rel)
        if unit is None:
            continue
        if unit.area == "src" and unit.folder not in LAYERS and unit.folder not in TEST_ONLY:
            faults.append(f"{rel}: folder src/{unit.folder} has no layer; give it one in "
                          "tools/layers/check_layers.py and the README")
            continue
        found = []
        for number, bracket, target in includes_of(path):
            dep = resolve(root, rel, target, files, bracket)
            if dep is not None:
                found.append((number, dep, spelt(bracket, target)))
            elif QT_HEADER.match(target) or GENERATED_QT.search(target):
                found.append((number, "qt", target))
        edges[rel] = found

    for rel, path in sorted(files.items()):
        if rel.startswith("src/") and not rel.startswith(MODAL_ROAD) and not is_test_file(rel):
            for number in modal_loops_of(path):
                faults.append(f"{rel}:{number}: a box or dialog runs a modal loop of its own; run it through "
                              "platform::RunModal, RunSelfEndingModal or RunMenu, or show a message box")

    # A header is test code when only test code includes it.
    test_code = {rel for rel in edges if is_test_file(rel)}
    includers = {}
    for rel, found in edges.items():
        for _, dep, _ in found:
            if dep != "qt":
                includers.setdefault(dep, set()).add(rel)
    changed = True
    while changed:
        changed = False
        for header, who in includers.items():
            if header not in test_code and header in edges and who <= test_code:
                test_code.add(header)
                changed = True

    for rel, found in sorted(edges.items()):
        unit = unit_of(rel)
        testing = rel in test_code
        for number, dep, target in found:
            where = f"{rel}:{number}"
            if dep == "qt":
                if not (unit.may_use_qt() or (unit.folder in TEST_ONLY and unit.qt_side)):
                    faults.append(f"{where}: Qt header <{target}> in the Qt-free {unit.name()}")
                continue
            other = unit_of(dep)
            if other.folder == unit.folder and other.area == unit.area:
                if other.qt_side and not unit.qt_side and not unit.may_use_qt():
                    faults.append(f'{where}: {target} brings Qt into the Qt-free {unit.name()}')
                continue
            if other.area == "tools" or other.folder in TEST_ONLY:
                if not testing and unit.area == "src":
                    faults.append(f'{where}: {target} is for tests only, included by library code')
                continue
            if unit.folder in TEST_ONLY:
                if other.qt_side and not unit.qt_side:
                    faults.append(f'{where}: {target} brings Qt into the Qt-free {unit.name()}')
                continue
            if other.qt_side and not unit.may_use_qt():
                faults.append(f'{where}: {target} brings Qt into the Qt-free {unit.name()}')
            elif other.rank() > unit.rank():
                faults.append(f'{where}: {target} is in {other.name()}, a layer above {unit.name()}')
    return faults


def main(argv):
    if len(argv) != 2:
        print("usage: check_layers.py <source root>", file=sys.stderr)
        return 2
    faults = check(argv[1])
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} layering fault(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
