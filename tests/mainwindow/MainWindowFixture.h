#pragma once
// A program folder in a temporary directory whose pictures are plain
// colours (each name its own colour), language texts "R<row>", cleared
// readings, message history and command slot, and no windows left over.

#include "TempProgramFolder.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

class MainWindowFixture : public ::testing::Test
{
public:
    // The colour of the plain picture written for this base name.
    static QColor colourOf(const QString &baseName);
    // True when two colours are within a few steps on every channel.
    static bool near(const QColor &a, const QColor &b, int tolerance = 8);

protected:
    void SetUp() override;
    void TearDown() override;

    // Writes Image/<baseName><suffix> as a plain picture.
    void writePicture(const QString &baseName, QSize size, const QString &suffix = QStringLiteral(".jpg"));
    QString folder() const { return m_dir.path(); }

private:
    TempProgramFolder m_dir;   // the program folder while the test runs
};
