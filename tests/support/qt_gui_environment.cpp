// SPDX-License-Identifier: MIT
// The QGuiApplication that fonts, painters, pictures, printers and the clipboard need, made once
// for the surface and output tests on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>
#include <memory>

namespace {

class QtGuiEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
        }
    }
    void TearDown() override { m_app.reset(); }

  private:
    int m_argc = 1;
    char m_name[12] = "karvo_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
};

// gtest owns the environment and sets it up before the first test.
[[maybe_unused]] const ::testing::Environment* const kQtGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtGuiEnvironment);

}  // namespace
