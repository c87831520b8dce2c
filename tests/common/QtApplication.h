#pragma once
// A QApplication on Qt's offscreen platform for the Qt tests of one
// executable: it lives from before the first test to after the last, and
// goes before the program's static objects do (Qt's input devices must not
// outlive it). Include once per test executable.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace qm::test {

class QtApplication final : public testing::Environment {
public:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "qm-qt-test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};
[[maybe_unused]] inline testing::Environment* const qtApplication
    = testing::AddGlobalTestEnvironment(new QtApplication);

} // namespace qm::test
