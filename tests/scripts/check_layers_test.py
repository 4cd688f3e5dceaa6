#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""scripts/check_layers on a small tree: a clean tree passes, each kind of layer break fails."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check_layers")

SRC_CMAKE = """
function(karvo_library name dir)
endfunction()
add_library(karvo_surface_api INTERFACE)
target_sources(karvo_surface_api INTERFACE ${PROJECT_SOURCE_DIR}/src/surface/draw_surface.h)
karvo_library(karvo_model model)
karvo_library(karvo_render render)
target_link_libraries(karvo_render PUBLIC karvo_model karvo_surface_api)
karvo_library(karvo_surface surface)
target_link_libraries(karvo_surface PUBLIC karvo_surface_api Qt6::Core Qt6::Gui)
karvo_library(karvo_store store)
target_link_libraries(karvo_store PUBLIC karvo_model Qt6::Core)
karvo_library(karvo_ui ui)
target_link_libraries(karvo_ui PUBLIC karvo_render karvo_surface karvo_store Qt6::Widgets)
"""

TESTS_CMAKE = """
add_executable(karvo_tool tools/tool.cpp)
target_link_libraries(karvo_tool PRIVATE Qt6::Gui)
add_executable(karvo_private_tool tools/private_tool.cpp)
target_link_libraries(karvo_private_tool PRIVATE Qt6::GuiPrivate)
karvo_test(karvo_render_tests render karvo_render)
"""

# The clean tree: each file includes only what its target may see.
CLEAN = {
    "src/model/format_data.h": "#include <string>\n",
    "src/model/format_data.cpp": '#include "model/format_data.h"\n#include <iconv.h>\n',
    "src/surface/draw_surface.h": "#include <cstdint>\n",
    "src/surface/qt_fonts.h": '#include "surface/draw_surface.h"\n#include <QFont>\n',
    "src/render/graph.h": '#include "model/format_data.h"\n#include "surface/draw_surface.h"\n',
    "src/render/graph.cpp": '#include "render/graph.h"\n',
    "src/store/size_setting.h": '#include <QSettings>\n#include "model/format_data.h"\n',
    "src/ui/form1.cpp": ('#include "render/graph.h"\n#include "surface/qt_fonts.h"\n'
                         '#include "store/size_setting.h"\n#include <QPushButton>\n'),
    # Qt6::Gui brings Qt6::Core, as Qt's own targets link.
    "tests/tools/tool.cpp": "#include <QFont>\n#include <QString>\n",
    # Qt's private module brings its public one.
    "tests/tools/private_tool.cpp": "#include <QtGui/private/qpdf_p.h>\n#include <QFont>\n",
    "tests/support/recording_surface.h": '#include "surface/draw_surface.h"\n',
    "tests/render/graph_test.cpp": ('#include <gtest/gtest.h>\n#include "render/graph.h"\n'
                                    '#include "support/recording_surface.h"\n'),
}


class CheckLayers(unittest.TestCase):
    def run_on(self, extra):
        with tempfile.TemporaryDirectory() as root:
            qt = os.path.join(root, "qt6")
            for module, header in (("QtCore", "QSettings"), ("QtCore", "QString"),
                                   ("QtGui", "QFont"), ("QtWidgets", "QPushButton")):
                os.makedirs(os.path.join(qt, module), exist_ok=True)
                open(os.path.join(qt, module, header), "w").close()
            private = os.path.join(qt, "QtGui", "6.4.2", "QtGui", "private")
            os.makedirs(private)
            open(os.path.join(private, "qpdf_p.h"), "w").close()
            files = dict(CLEAN, **{"src/CMakeLists.txt": SRC_CMAKE,
                                   "tests/CMakeLists.txt": TESTS_CMAKE})
            for rel, text in extra.items():
                files[rel] = files.get(rel, "") + text
            for rel, text in files.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            done = subprocess.run([sys.executable, SCRIPT, "--root", root, "--qt-include", qt],
                                  capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_clean_tree_passes(self):
        self.assertEqual(self.run_on({}), (0, ""))

    def test_private_headers_need_not_be_installed(self):
        # A build without Qt's private headers still checks the files that include them.
        self.assertEqual(self.run_on({"tests/tools/private_tool.cpp":
                                      "#include <QtGui/private/qpainter_p.h>\n"}), (0, ""))

    def test_each_layer_break_is_told(self):
        cases = [
            ("model includes render", "src/model/format_data.cpp", '#include "render/graph.h"\n',
             'src/model/format_data.cpp:3: "render/graph.h" belongs to karvo_render, which '
             "karvo_model does not link\n"),
            ("render includes a surface realisation", "src/render/graph.h",
             '#include "surface/qt_fonts.h"\n',
             'src/render/graph.h:3: "surface/qt_fonts.h" belongs to karvo_surface, which '
             "karvo_render does not link\n"),
            ("render includes Qt", "src/render/graph.cpp", "#include <QString>\n",
             "src/render/graph.cpp:2: <QString> belongs to Qt6::Core, which karvo_render "
             "does not link\n"),
            ("the surface interface includes Qt", "src/surface/draw_surface.h",
             "#include <QFont>\n",
             "src/surface/draw_surface.h:2: <QFont> belongs to Qt6::Gui, which "
             "karvo_surface_api does not link\n"),
            ("surface includes a widget", "src/surface/qt_fonts.h", "#include <QPushButton>\n",
             "src/surface/qt_fonts.h:3: <QPushButton> belongs to Qt6::Widgets, which "
             "karvo_surface does not link\n"),
            ("surface includes a private Qt header", "src/surface/qt_fonts.h",
             "#include <QtGui/private/qpdf_p.h>\n",
             "src/surface/qt_fonts.h:3: <QtGui/private/qpdf_p.h> belongs to Qt6::GuiPrivate, "
             "which karvo_surface does not link\n"),
            ("surface includes a private Qt header that is not installed",
             "src/surface/qt_fonts.h", "#include <QtGui/private/qpainter_p.h>\n",
             "src/surface/qt_fonts.h:3: <QtGui/private/qpainter_p.h> belongs to "
             "Qt6::GuiPrivate, which karvo_surface does not link\n"),
            ("settings outside store", "src/ui/form1.cpp", "#include <QSettings>\n",
             "src/ui/form1.cpp:5: <QSettings> only for karvo_store\n"),
            ("a test includes a library it does not link", "tests/render/graph_test.cpp",
             '#include "store/size_setting.h"\n',
             'tests/render/graph_test.cpp:4: "store/size_setting.h" belongs to karvo_store, '
             "which karvo_render_tests does not link\n"),
            ("a test tool includes a library it does not link", "tests/tools/tool.cpp",
             '#include "render/graph.h"\n',
             'tests/tools/tool.cpp:3: "render/graph.h" belongs to karvo_render, which '
             "karvo_tool does not link\n"),
            ("a header that is not there", "src/model/format_data.h",
             '#include "model/gone.h"\n',
             'src/model/format_data.h:2: "model/gone.h" missing header\n'),
            ("a folder without a library", "src/extra/helper.cpp", '#include "model/format_data.h"\n',
             "src/extra/helper.cpp: belongs to no target of the CMake files\n"),
        ]
        for name, rel, line, told in cases:
            with self.subTest(name):
                self.assertEqual(self.run_on({rel: line}), (1, told))


if __name__ == "__main__":
    unittest.main()
