#pragma once

#include "WaitFor.h"

#include "platform/forms/Form.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace korva::test {

// A bare window to put controls on.
class TestForm : public Form
{
public:
    explicit TestForm(int number = 0, ScaleMode mode = ScaleMode::Twips) : Form(number, mode)
    {
        setClientSize(mode == ScaleMode::Twips ? 6000 : 400, mode == ScaleMode::Twips ? 4500 : 300);
    }
};

// Shows a window and waits until the window system has it exposed and active.
inline void showAndWait(Form &form)
{
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, GenerousWaitMs));
    QApplication::processEvents();
}

// Every test starts and ends without loaded windows.
class FormsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        forms().reset();
        QApplication::processEvents();
    }
};

} // namespace korva::test
