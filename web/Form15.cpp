#include "web/Form15.h"

#include "mainwindow/Language.h"
#include "platform/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/FormRegistry.h"
#include "web/WebSever.h"

#include <QScreen>
#include <cmath>

namespace {

// Design size of the window, twips.
constexpr double DesignWidth = 7305;
constexpr double DesignHeight = 4515;
// The grid's margin, and its selector column, in pixels.
constexpr int MarginPx = 10;
constexpr int SelectorPx = 10;

} // namespace

Form15::Form15() : korva::Form(Number)
{
    setBackColor(Qt::black);
    setWidth(DesignWidth);
    setHeight(DesignHeight);
    DBgrid1 = new korva::FlexGrid(this, QStringLiteral("DBgrid1"));
    DBgrid1->setCols(3);
}

void Form15::onLoad()
{
    placeOnScreen();
    readLog();
    setCaption(WebSever::ServerURL);
    korva::forms().setFormOpen(Number, true);
}

// A window left to the window manager may be put where the pointer is,
// which on a small screen (1024 x 768) runs it off the bottom when the
// pointer is at the toolbar; a place given by the program is kept.
void Form15::placeOnScreen()
{
    const QScreen *display = screen();
    if (!display)
        return;
    const QRect area = display->availableGeometry();
    resize(size().boundedTo(area.size()));
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void Form15::readLog()
{
    QString error;
    const korva::Database db = korva::Database::open(korva::Database::programFile(QStringLiteral("\\database\\Event.mdb")), &error);
    const std::unique_ptr<korva::Recordset> rows = db.isOpen() ? db.openRecordset(QStringLiteral("HTTPLOG"), &error) : nullptr;
    const int count = rows ? rows->recordCount() : 0;
    DBgrid1->setRows(1 + count);
    for (int i = 0; i < count; ++i) {
        DBgrid1->setTextMatrix(1 + i, 1, rows->textAt(i, 0));
        DBgrid1->setTextMatrix(1 + i, 2, rows->textAt(i, 1));
    }
}

void Form15::onActivate()
{
    SetGridHeaders();
}

void Form15::SetGridHeaders()
{
    korva::resumeNext([this] { DBgrid1->setTextMatrix(0, 1, language::TimeStr); });
    korva::resumeNext([this] { DBgrid1->setTextMatrix(0, 2, language::LoginIPStr); });
}

void Form15::onResize()
{
    const double px = korva::TwipsPerPixel;
    DBgrid1->setLeft(MarginPx * px);
    DBgrid1->setTop(MarginPx * px);
    if (ScaleWidth() - 2 * MarginPx * px > 0)
        DBgrid1->setWidth(ScaleWidth() - 2 * MarginPx * px);
    if (ScaleHeight() - 2 * MarginPx * px > 0)
        DBgrid1->setHeight(ScaleHeight() - 2 * MarginPx * px);
    DBgrid1->setColWidth(0, SelectorPx * px);
    const int cols = DBgrid1->Cols();
    for (int i = 1; i < cols; ++i)
        DBgrid1->setColWidth(i, std::round((DBgrid1->Width() - 2 * MarginPx * px) / cols));
}

void Form15::onUnload(bool &)
{
    korva::forms().setFormOpen(Number, false);
}
