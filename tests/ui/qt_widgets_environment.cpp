// SPDX-License-Identifier: MIT
// The QApplication that the windows need, made once for the ui tests when none exists yet, on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryFile>
#include <QtGlobal>
#include <memory>

namespace {

class QtWidgetsEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            // The offscreen screen is 800 x 600 pixels unless told: the windows get a screen of
            // a desktop's size (also at a scale factor of 2), so that the canvas fits it at
            // every size.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
                qgetenv("QT_QPA_PLATFORM") == "offscreen") {
                m_screens.open();
                m_screens.write(R"({"screens": [{"name": "karvo", "x": 0, "y": 0, "width": 2400,)"
                                R"( "height": 2000, "logicalDpi": 96}]})");
                m_screens.flush();
                qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + m_screens.fileName().toUtf8());
            }
            m_app = std::make_unique<QApplication>(m_argc, m_argv);
        }
    }
    void TearDown() override { m_app.reset(); }

  private:
    int m_argc = 1;
    char m_name[16] = "karvo_ui_tests";
    char* m_argv[2] = {m_name, nullptr};
    QTemporaryFile m_screens;
    std::unique_ptr<QApplication> m_app;
};

// gtest owns the environment and sets it up before the first test.
[[maybe_unused]] const ::testing::Environment* const kQtWidgetsEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtWidgetsEnvironment);

}  // namespace
