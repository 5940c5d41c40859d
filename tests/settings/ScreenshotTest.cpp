// Renders the settings, e-mail alert and SMS alert windows, the About window
// and TXTSEND's window with the program folder's painted pictures and the
// language table's texts in its three languages, and writes them to
// <build>/screenshots/ for a person to look at. Checks that the pictures
// arrived and that every caption shows its whole text: as wide as its text
// and inside its control, a strip's caption clear of the strip's edges, a
// settings row's caption clear of the scroll bar, the refusal of a port the
// box does not offer within its box.

#include "SettingsTestSupport.h"
#include "WaitFor.h"

#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "mainwindow/Form16.h"
#include "mainwindow/Form7.h"
#include "mainwindow/Language.h"
#include "platform/MsgBox.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/TextExtent.h"
#include "settings/Form14.h"
#include "settings/Form5.h"
#include "settings/Form9.h"
#include "smssender/Form1.h"
#include "smssender/SmsTexts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <memory>

namespace {

const QString Screenshots = QStringLiteral(KORVA_BINARY_DIR "/screenshots");

// The label shows its whole text: the text is no wider than the label (it
// would wrap and lose its last word), and the label lies inside `control`.
void expectWhole(const korva::Label &label, const QWidget &control, const QString &what)
{
    EXPECT_LE(korva::textPixelWidth(label.font(), label.Caption().split(QLatin1Char('\n'))), label.width())
        << what.toStdString() << ": " << label.Caption().toStdString();
    EXPECT_TRUE(control.rect().contains(label.geometry())) << what.toStdString();
}

// The caption's letters, drawn light on the strip's dark backdrop, stand in
// the middle of the strip's height, at least two pixels from its edges.
void expectClearOfTheEdges(korva::PictureBox &strip, const QString &what)
{
    const QImage image = strip.grab().toImage();
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qMin(c.red(), qMin(c.green(), c.blue())) > 160) {
                top = qMin(top, y);
                bottom = y;
            }
        }
    }
    ASSERT_GE(bottom, 0) << what.toStdString() << ": no caption drawn";
    const int below = image.height() - 1 - bottom;
    EXPECT_GE(top, 2) << what.toStdString();
    EXPECT_GE(below, 2) << what.toStdString();
    // In the middle: a Latin text without descenders may stand a little
    // high, none lower than two pixels below the middle.
    EXPECT_LE(top - below, 2) << what.toStdString();
}

class SettingsScreenshotTest : public settingstest::ControllerFixture
{
protected:
    void SetUp() override
    {
        const QDir built(QStringLiteral(KORVA_PROGRAM_DIR));
        if (!built.exists(QStringLiteral("Image/settingsrow.png")) || !built.exists(QStringLiteral("database/LangData.db")))
            GTEST_SKIP() << "the program folder's pictures or language table are not built";
        ControllerFixture::SetUp();
        for (const QString &name : QDir(built.filePath(QStringLiteral("Image"))).entryList(QDir::Files))
            QFile::copy(built.filePath(QStringLiteral("Image/") + name), program.path(QStringLiteral("Image/") + name));
        QFile::copy(built.filePath(QStringLiteral("database/LangData.db")), program.path(QStringLiteral("database/LangData.db")));
        QDir().mkpath(Screenshots);

        DataCenter::Settings &s = DataCenter::settings();
        s.MailHost = QStringLiteral("smtp.example.org");
        s.MailFromName = QStringLiteral("UPS room");
        s.MailFromAddr = QStringLiteral("ups@example.org");
        s.MailToName = QStringLiteral("Operations");
        s.MailToAddr = QStringLiteral("ops@example.org");
        s.MailSubject = QStringLiteral("Korva test");
        s.SmsUser = QStringLiteral("account");
        s.SmsPass = QStringLiteral("secret");
        s.SmsPhone = QStringLiteral("+886900000000");
        s.SmsApiId = QStringLiteral("3141592");
        s.SmsProvider = 1;
        for (int k : {5, 6, 7}) {
            s.MailOn[k] = s.SmsOn[k] = true;
            s.MailText[k] = s.SmsText[k] = QStringLiteral("UPS alert: event %1").arg(k + 1);
        }
        DataCenter::UPSReadings.HasLoad = DataCenter::True;
        DataCenter::UPSReadings.HasTemperature = DataCenter::True;
    }

    void renderAlertWindow(AlertWindow &window, const QString &file)
    {
        settingstest::showAndActivate(window);
        EXPECT_TRUE(window.grab().save(Screenshots + file));
        const QImage strip = window.Picture2(0)->grab().toImage();
        EXPECT_NE(strip.pixelColor(strip.width() / 2, 10), QColor(Qt::black));
        expectWhole(*window.Label4, *window.Picture3, file + " test button");
        for (int i = 0; i < window.Label1.count(); ++i) {
            const QString what = file + QStringLiteral(" caption %1").arg(i);
            expectWhole(*window.Label1(i), *window.Picture12(i), what);
            expectClearOfTheEdges(*window.Picture12(i), what);
        }
    }

    // The test mail's boxes, their text whole: a second test refused while
    // the first runs, then the first failing with a long reason.
    void renderTestBoxes(Form5 &mail, const QString &tag)
    {
        korva::MsgBoxRecorder boxes;
        const QString sendrel = program.path(QStringLiteral("Sendrel"));
        QFile::remove(sendrel + QStringLiteral(".release"));
        program.writeFile(QStringLiteral("Sendrel"), "#!/bin/sh\nwhile [ ! -e \"$0.release\" ]; do sleep 0.05; done\n"
                                                     "printf 'sendmail: %s 550 mailbox unavailable\\n' \"$(printf '%300s' '' | tr ' ' y)\" >&2\nexit 1\n");
        QFile::setPermissions(sendrel, QFile::ReadOwner | QFile::ExeOwner);
        mail.Picture3->onClick();
        mail.Picture3->onClick();
        program.writeFile(QStringLiteral("Sendrel.release"), QByteArray());
        ASSERT_TRUE(waitFor([&] { return boxes.entries().size() == 2; })) << tag.toStdString();
        EXPECT_EQ(boxes.entries()[0].prompt, language::LangText[329]);
        EXPECT_TRUE(boxes.entries()[1].prompt.startsWith(language::LangText[325] + QStringLiteral("\n\u2026yyy")));
        EXPECT_TRUE(boxes.entries()[1].prompt.endsWith(QStringLiteral(" 550 mailbox unavailable")));
        for (int i = 0; i < 2; ++i) {
            const korva::MsgBoxRecorder::Entry &entry = boxes.entries()[i];
            const std::unique_ptr<QMessageBox> box = korva::messageBox(entry.prompt, entry.buttons, entry.title);
            box->show();
            QApplication::processEvents();
            const auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(text, nullptr);
            const QRect needed = text->fontMetrics().boundingRect(QRect(0, 0, text->width(), 100000),
                                                                  Qt::TextWordWrap, entry.prompt);
            EXPECT_LE(needed.width(), text->width()) << tag.toStdString() << " box " << i;
            EXPECT_LE(needed.height(), text->height()) << tag.toStdString() << " box " << i;
            EXPECT_TRUE(box->grab().save(Screenshots + QStringLiteral("/form5-test-box%1-").arg(i) + tag + ".png"));
        }
    }

    // Loads a language's texts, then renders the windows.
    void render(qint16 language, const QString &tag)
    {
        korva::form<Form7>().Loadlanguage(language);
        Form14 &settings = korva::form<Form14>();
        settingstest::showAndActivate(settings);
        EXPECT_EQ(settings.Caption(), language::LangText[262]);
        EXPECT_TRUE(settings.grab().save(Screenshots + "/form14-" + tag + ".png"));
        // The row strip's colour sits between the captions.
        const QImage row = settings.Picture12(0)->grab().toImage();
        EXPECT_NE(row.pixelColor(row.width() - 40, 2), QColor(Qt::black));
        expectWhole(*settings.Label2, *settings.Picture1(0), tag + " search button");
        expectWhole(*settings.Label3, *settings.Picture6, tag + " OK button");
        // Every caption of the rows ends before the scroll bar, its text
        // clear of it by a pixel or more.
        for (korva::Label *caption : settings.Label1) {
            const QString what = tag + QStringLiteral(" caption %1").arg(caption->Index());
            expectWhole(*caption, *caption->parentWidget(), what);
            const int textWidth = korva::textPixelWidth(caption->font(), {caption->Caption()});
            EXPECT_LT(caption->mapTo(&settings, QPoint(textWidth, 0)).x(), settings.VScroll1->x())
                << what.toStdString();
            EXPECT_LE(caption->mapTo(&settings, QPoint(caption->width(), 0)).x(), settings.VScroll1->x())
                << what.toStdString();
        }
        settings.VScroll1->setValue(settings.VScroll1->Max());
        EXPECT_TRUE(settings.grab().save(Screenshots + "/form14-" + tag + "-scrolled.png"));

        // A typed port the box does not offer: the refusal names the ports
        // to choose from, whole in its box.
        {
            korva::MsgBoxRecorder boxes;
            settings.Combo1->setText(QStringLiteral("1889"));
            settings.Picture6->onClick();
            ASSERT_EQ(boxes.entries().size(), 1) << tag.toStdString();
            const korva::MsgBoxRecorder::Entry &refusal = boxes.entries().first();
            EXPECT_TRUE(refusal.prompt.startsWith(language::LangText[283] + QStringLiteral(" USB")));
            const std::unique_ptr<QMessageBox> box = korva::messageBox(refusal.prompt, refusal.buttons, refusal.title);
            box->show();
            QApplication::processEvents();
            const auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(text, nullptr);
            EXPECT_LE(korva::textPixelWidth(text->font(), refusal.prompt.split(QLatin1Char(' '))), text->width());
            EXPECT_TRUE(box->grab().save(Screenshots + "/form14-port-refused-" + tag + ".png"));
        }

        Form5 &mail = korva::form<Form5>();
        renderAlertWindow(mail, "/form5-" + tag + ".png");
        EXPECT_EQ(mail.Label1(0)->Caption(), language::LangText[125]);
        Form9 &sms = korva::form<Form9>();
        renderAlertWindow(sms, "/form9-" + tag + ".png");
        EXPECT_EQ(sms.Label1(0)->Caption(), language::LangText[179]);
        renderTestBoxes(mail, tag);

        Form16 &about = korva::form<Form16>();
        settingstest::showAndActivate(about);
        EXPECT_EQ(about.Caption(), language::LangText[270]);
        expectWhole(*about.Label1, about, tag + " version");
        EXPECT_TRUE(about.grab().save(Screenshots + "/form16-" + tag + ".png"));

        // TXTSEND's status line, whatever it says: each failure with its
        // cause (an address or a host name of a usual length after it, and
        // a long host name: 66 characters, with and without hyphens), each
        // text of the gateways' answers, and the others.
        const txtsend::SmsTexts texts =
            txtsend::SmsTexts::InitLanguage(program.path(QStringLiteral("database/LangData.db")), language);
        txtsend::Form1 txtsend(texts);
        const QString failed = texts.StatusText[txtsend::SmsTexts::FailurePrefix] + QLatin1Char('-');
        QStringList statuses = texts.StatusText.mid(txtsend::SmsTexts::Connecting) + texts.ReplyText + texts.ErrorText;
        for (const QString &cause : {texts.noGateway, texts.zeroPhone, texts.noSuchGateway, texts.noKnownCode + ": ERR",
                                     texts.closedEarly, texts.noAnswer, texts.StatusText[txtsend::SmsTexts::TimedOut],
                                     texts.refused + " 192.168.100.200:65535", texts.hostNotFound + " sms.example.com",
                                     texts.hostNotFound + " sms-gateway-of-the-regional-operator.messaging.telecom.example.com",
                                     texts.hostNotFound + " smsgatewayoftheregionaloperator.messaging.telecommunications.co.uk"})
            statuses << failed + cause;
        for (const QString &status : statuses) {
            txtsend.setStatus(status);
            const korva::Label &line = *txtsend.Label2;
            const QRect needed = QFontMetrics(line.font()).boundingRect(QRect(0, 0, line.width(), 100000),
                                                                        Qt::TextWordWrap, status);
            EXPECT_LE(needed.width(), line.width()) << tag.toStdString() << ": " << status.toStdString();
            EXPECT_LE(needed.height(), line.height()) << tag.toStdString() << ": " << status.toStdString();
            EXPECT_TRUE(txtsend.Picture6->rect().contains(line.geometry()));
            EXPECT_GE(line.Top(), 3) << "on the window's edge";
            EXPECT_LE(line.Top() + line.Height(), 24) << "on the progress bar";
        }
        txtsend.setStatus(failed + texts.noGateway);
        EXPECT_TRUE(txtsend.grab().save(Screenshots + "/txtsend-" + tag + ".png"));
        txtsend.ShowProgress(50);
        txtsend.setStatus(failed + texts.zeroPhone);
        EXPECT_TRUE(txtsend.grab().save(Screenshots + "/txtsend-long-" + tag + ".png"));
        txtsend.ShowProgress(0);
        txtsend.setStatus(statuses.last());
        EXPECT_TRUE(txtsend.grab().save(Screenshots + "/txtsend-host-" + tag + ".png"));

        for (int n : {Form5::Number, Form9::Number, Form14::Number, Form16::Number})
            korva::forms().unload(n);
    }
};

} // namespace

TEST_F(SettingsScreenshotTest, WindowsShowTheirTextsWholeInEveryLanguage)
{
    const std::pair<qint16, QString> languages[] = {{0, "en"}, {1, "zh_TW"}, {2, "zh_CN"}};
    for (const auto &[language, tag] : languages) {
        SCOPED_TRACE(tag.toStdString());
        render(language, tag);
    }
}
