// Renders the settings, e-mail alert and SMS alert windows with the program
// folder's painted pictures and the English and Traditional Chinese texts
// of the language table, and writes them to <build>/screenshots/ for a
// person to look at. Checks that the pictures and the texts arrived.

#include "SettingsTestSupport.h"

#include "core/DataCenterReadings.h"
#include "core/Settings.h"
#include "mainwindow/Form7.h"
#include "mainwindow/Language.h"
#include "platform/forms/FormRegistry.h"
#include "settings/Form14.h"
#include "settings/Form5.h"
#include "settings/Form9.h"

#include <QDir>
#include <QFile>

namespace {

const QString Screenshots = QStringLiteral(KORVA_BINARY_DIR "/screenshots");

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

    // Loads a language's texts, then renders the three windows.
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
        settings.VScroll1->setValue(settings.VScroll1->Max());
        EXPECT_TRUE(settings.grab().save(Screenshots + "/form14-" + tag + "-scrolled.png"));

        Form5 &mail = korva::form<Form5>();
        settingstest::showAndActivate(mail);
        EXPECT_EQ(mail.Label1(0)->Caption(), language::LangText[125]);
        EXPECT_TRUE(mail.grab().save(Screenshots + "/form5-" + tag + ".png"));
        const QImage strip = mail.Picture2(0)->grab().toImage();
        EXPECT_NE(strip.pixelColor(strip.width() / 2, 10), QColor(Qt::black));

        Form9 &sms = korva::form<Form9>();
        settingstest::showAndActivate(sms);
        EXPECT_EQ(sms.Label1(0)->Caption(), language::LangText[179]);
        EXPECT_TRUE(sms.grab().save(Screenshots + "/form9-" + tag + ".png"));
        for (int n : {Form5::Number, Form9::Number, Form14::Number})
            korva::forms().unload(n);
    }
};

} // namespace

TEST_F(SettingsScreenshotTest, ThreeWindowsInEnglishAndChinese)
{
    render(0, QStringLiteral("en"));
    render(1, QStringLiteral("zh_TW"));
}
