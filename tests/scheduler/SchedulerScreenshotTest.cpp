// The scheduler window with the painted pictures, for a person to look at:
// a month full of icons with every panel open and the hover pop-up shown,
// in English and in Traditional Chinese, at the design size and enlarged;
// in the three languages, the day grid, the delete question and the month
// title checked to show their texts whole.
// The pictures go to <build>/screenshots/.
#include "SchedulerWindowFixture.h"

#include "mainwindow/Language.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

namespace {

class SchedulerScreenshotTest : public SchedulerWindowFixture
{
protected:
    // Every kind on the 7th, a few on other days, a repeating row.
    void fillMonth()
    {
        QList<schedule::ScheduleRow> rows = everyKindOn("2024-03-07", 1);
        int n = int(rows.size());
        rows.append({++n, "2024-03-01", "08:00", "T", "W1", ""});
        rows.append({++n, "2024-03-01", "23:00", "R0089", "M20", "100:30"});
        rows.append({++n, "2024-03-12", "18:00", "M", "Null", ""});
        rows.append({++n, "2024-03-15", "23:00", "B0089", "Null", "100:30"});
        rows.append({++n, "2024-03-18", "", "D9", "Null", ""});
        addRows(rows);
    }

    void shoot(Form4 &window, const QString &name)
    {
        QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QStringLiteral(KORVA_BINARY_DIR "/screenshots/") + name));
    }

    // The 20th listed (its monthly row chosen for deleting), the editor
    // open, the pointer over the 7th's R icon.
    void allPanels(Form4 &window)
    {
        window.Picture1_Click(cellOf(window, 20));
        window.Day.MSFlexGrid1->setRow(1);
        window.Command5_Click();
        window.Command3_Click();
        window.Picture1_MouseMove(cellOf(window, 7), float(window.Month.Picture1(0)->ScaleWidth() - 30), 30);
    }
};

} // namespace

TEST_F(SchedulerScreenshotTest, EnglishAndTraditionalChinese)
{
    fillMonth();
    Form4 &window = openScheduler();
    allPanels(window);
    EXPECT_TRUE(window.Tip.Picture8->isVisible());
    shoot(window, QStringLiteral("form4-en.png"));

    loadLanguage(1);
    for (int n : {0, 4})
        language::SetLanguageText(n);
    allPanels(window);
    shoot(window, QStringLiteral("form4-zh_TW.png"));

    window.resize(1280, 860);
    QApplication::processEvents();
    shoot(window, QStringLiteral("form4-zh_TW-large.png"));
}

TEST_F(SchedulerScreenshotTest, DayGridAndDeleteQuestionShowTheirTextsWholeInEveryLanguage)
{
    fillMonth();
    // The 7th (a Thursday) also with a weekly and a monthly row.
    addRow(20, "2024-03-07", "07:00", "T", "W4");
    addRow(21, "2024-03-07", "07:30", "T", "M7");
    Form4 &window = openScheduler();
    const char *const languages[] = {"en", "zh_TW", "zh_CN"};
    for (qint16 l = 0; l < 3; ++l) {
        const std::string language = languages[l];
        loadLanguage(l);
        for (int n : {0, 4})
            language::SetLanguageText(n);
        // Every kind of action listed, and each repetition.
        window.Picture1_Click(cellOf(window, 7));
        QApplication::processEvents();
        const korva::FlexGrid *grid = window.Day.MSFlexGrid1;
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << language;
        for (int c = 0; c < grid->Cols(); ++c)
            EXPECT_LE(grid->TextWidth(c), grid->ColWidth(c)) << language << ", column " << c;

        window.Picture1_Click(cellOf(window, 20));
        window.Day.MSFlexGrid1->setRow(1);
        window.Command5_Click();
        QApplication::processEvents();
        const QFontMetrics question(window.Choices.Label11->font());
        EXPECT_LE(question.horizontalAdvance(window.Choices.Label11->Caption()), window.Choices.Label11->width())
            << language;
        for (const QPushButton *choice : window.Choices.Frame4->findChildren<QPushButton *>()) {
            const QStyle *style = choice->style();
            const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, choice)
                                     + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, choice));
            EXPECT_LE(choice->fontMetrics().horizontalAdvance(choice->text()) + margins, choice->width())
                << language << ": " << choice->text().toStdString();
        }
        shoot(window, QStringLiteral("form4-texts-%1.png").arg(QString::fromLatin1(languages[l])));
        window.CancelChoice_Click();

        // The month title's white letters end inside its border: "December"
        // and "September" end in an r whose ink reaches past its advance.
        for (int month : {9, 12}) {
            window.Month.Combo2->setListIndex(month - 1);
            QApplication::processEvents();
            const korva::Label *title = window.Month.Label2;
            const QImage shown = window.grab(QRect(title->mapTo(&window, QPoint(0, 0)), title->size())).toImage();
            int right = -1;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (qGray(shown.pixel(x, y)) > 200)
                        right = qMax(right, x);
            ASSERT_GE(right, 0) << language << ", month " << month;
            EXPECT_LT(right, shown.width() - 2) << language << ": " << title->Caption().toStdString();
            shoot(window, QStringLiteral("form4-title-%1-%2.png").arg(QString::fromLatin1(languages[l])).arg(month));
        }
        window.Month.Combo2->setListIndex(2);
    }
}
