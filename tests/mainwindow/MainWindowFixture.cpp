/*
 * Builds a program folder in which every picture the main window loads is a plain colour of its
 * own, so a test can tell which picture a control shows by sampling one pixel and comparing it
 * with colourOf. colourOf is a pure function of the base name, so writePicture and the tests'
 * checks reach the same colour without sharing any state. SetUp writes the status icons, menu
 * pictures, instrument variants per size class and the bar and button pictures, then sets each
 * language row to "R<row>" and clears the shared readings, settings, message history, command slot
 * and clock. TearDown drops every form and restores the system clock.
 */
#include "MainWindowFixture.h"

#include "core/DataCenterReadings.h"
#include "core/MessageHistory.h"
#include "core/Settings.h"
#include "core/UserCommandSlot.h"
#include "mainwindow/DesignPictures.h"
#include "mainwindow/InstrumentGeometry.h"
#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/forms/FormRegistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QImageWriter>

namespace {

const char *const StatusNames[] = {"back",     "connect", "disconnect", "powerok",  "powerf",   "batterylow",
                                   "nobatterylow", "batteryok", "batteryf", "online", "bypass", "offline",
                                   "avr",      "testing", "notest",     "good",     "hot",      "overload",
                                   "charge"};

} // namespace

QColor MainWindowFixture::colourOf(const QString &baseName)
{
    // Each channel is 40 plus an MD5 byte modulo 160, so it lies in 40..199; a byte of 255 gives
    // 40 + 95 = 135.
    const QByteArray h = QCryptographicHash::hash(baseName.toUtf8(), QCryptographicHash::Md5);
    // Keep clear of black, white, the needle and text colours.
    return QColor(40 + static_cast<quint8>(h[0]) % 160, 40 + static_cast<quint8>(h[1]) % 160,
                  40 + static_cast<quint8>(h[2]) % 160);
}

bool MainWindowFixture::near(const QColor &a, const QColor &b, int tolerance)
{
    // All three channels must be within the tolerance: with 8, (100,100,100) and (108,92,100) are
    // near, but (109,100,100) is not.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

void MainWindowFixture::writePicture(const QString &baseName, QSize size, const QString &suffix)
{
    // RGB32 has no alpha, so the filled colour is stored as given.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colourOf(baseName));
    // PNG content under the picture's own name: the loader goes by content,
    // and the colours stay exact.
    QImageWriter writer(m_dir.filePath(QStringLiteral("Image/") + baseName + suffix), "png");
    // A fatal assertion here returns only from writePicture; SetUp goes on writing the rest, and
    // the test is still marked failed.
    ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
}

void MainWindowFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    QDir(m_dir.path()).mkpath(QStringLiteral("Image"));
    for (const char *name : StatusNames)
        writePicture(QString::fromLatin1(name), QSize(765, 508));
    for (int i = 1; i <= 10; ++i)
        writePicture(QStringLiteral("menupic%1").arg(i), QSize(120, 115));
    // Each instrument variant is written once for every size class, named by the class's tag and
    // sized to its base width and height.
    for (const char *variant : {"instrument", "OFFinstrument", "NoLoadinstrument"})
        for (const auto &sizeClass : InstrumentGeometry::SizeClasses)
            writePicture(QString::fromLatin1(variant) + QLatin1String(sizeClass.tag),
                         QSize(sizeClass.baseWidth, sizeClass.baseHeight));
    for (int k = 0; k < 3; ++k) {
        const auto bar = InstrumentGeometry::BarSizes[k];
        // The bars and buttons take a .png suffix in place of the default .jpg, and only indices 0
        // to 2 are written.
        writePicture(QStringLiteral("batterybar%1").arg(k), QSize(bar.width, bar.height), QStringLiteral(".png"));
        writePicture(QStringLiteral("loadbar%1").arg(k), QSize(bar.width, bar.height), QStringLiteral(".png"));
        writePicture(QStringLiteral("mainbutton%1").arg(k), DesignPictures::ButtonSize, QStringLiteral(".png"));
    }

    for (int row = 0; row < language::LangTextCount; ++row)
        language::LangText[row] = QStringLiteral("R%1").arg(row);
    DataCenter::UPSReadings = {};
    DataCenter::settings() = {};
    MessageHistory::instance().clear();
    DataCenter::UserCommand().clear();
    // A test can move the clock with advance, so each test starts back on the system clock.
    korva::Clock::useSystem();
}

void MainWindowFixture::TearDown()
{
    // Forms are shared through the registry, so without this reset a window from one test would
    // remain loaded in the next.
    korva::forms().reset();
    korva::Clock::useSystem();
}
