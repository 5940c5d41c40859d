// The access-log window: rows, caption, heads and layout; a picture of it
// goes to <build>/screenshots/ for a person to look at.

#include "WebFixture.h"

#include "mainwindow/Language.h"
#include "platform/forms/FormRegistry.h"
#include "web/Form15.h"
#include "web/WebSever.h"

#include <QDir>
#include <QScreen>

using namespace webtest;

namespace {

class Form15Test : public WebFixture {};

} // namespace

TEST_F(Form15Test, ListsTheLoginsUnderTheServersAddress)
{
    folder.exec(folder.eventDb(), QStringLiteral("INSERT INTO HTTPLOG VALUES ('2024-05-06 21:14:03', '192.168.1.20'), "
                                                 "('2024-05-07 08:00:00', '127.0.0.1')"));
    Form15 &log = korva::form<Form15>();
    EXPECT_EQ(log.Caption(), WebSever::ServerURL);
    ASSERT_EQ(log.DBgrid1->Rows(), 3);
    EXPECT_EQ(log.DBgrid1->TextMatrix(1, 1), QStringLiteral("2024/5/6 21:14:03"));
    EXPECT_EQ(log.DBgrid1->TextMatrix(1, 2), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(log.DBgrid1->TextMatrix(2, 1), QStringLiteral("2024/5/7 08:00:00"));
    EXPECT_TRUE(korva::forms().FormOpen(Form15::Number));

    // The rows are those of the load: a later login shows at the next opening.
    folder.exec(folder.eventDb(), QStringLiteral("INSERT INTO HTTPLOG VALUES ('2024-05-07 09:00:00', '127.0.0.2')"));
    log.Show();
    EXPECT_EQ(log.DBgrid1->Rows(), 3);
    EXPECT_EQ(log.DBgrid1->TextMatrix(0, 1), language::TimeStr);
    EXPECT_EQ(log.DBgrid1->TextMatrix(0, 2), language::LoginIPStr);
    EXPECT_FALSE(language::TimeStr.isEmpty());

    // Layout: 10 px margins, a 10 px selector column, the rest in thirds.
    log.setClientSize(600 * 15, 300 * 15);
    EXPECT_EQ(log.DBgrid1->Left(), 150);
    EXPECT_EQ(log.DBgrid1->Width(), 580 * 15);
    EXPECT_EQ(log.DBgrid1->Height(), 280 * 15);
    EXPECT_EQ(log.DBgrid1->ColWidth(0), 150);
    EXPECT_NEAR(log.DBgrid1->ColWidth(1), (580 - 20) * 15 / 3, 15);   // whole pixels
    EXPECT_NEAR(log.DBgrid1->ColWidth(2), (580 - 20) * 15 / 3, 15);
    log.setClientSize(15 * 15, 300 * 15);   // too narrow: the width stays
    EXPECT_EQ(log.DBgrid1->Width(), 580 * 15);

    log.setClientSize(487 * 15, 301 * 15);
    QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(log.grab().save(QStringLiteral(KORVA_BINARY_DIR "/screenshots/form15.png")));

    log.Unload();
    EXPECT_FALSE(korva::forms().FormOpen(Form15::Number));

    // Opened again, it is in the middle of the screen's free area, whole.
    Form15 &again = korva::form<Form15>();
    again.Show();
    const QRect area = again.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(again.frameGeometry())) << "frame " << again.frameGeometry().y() << " of " << area.height();
    EXPECT_LE((again.frameGeometry().center() - area.center()).manhattanLength(), 4);
    again.Unload();
    folder.exec(folder.eventDb(), QStringLiteral("DELETE FROM HTTPLOG"));
    EXPECT_EQ(korva::form<Form15>().DBgrid1->Rows(), 1) << "an empty log: the head row only";
}

