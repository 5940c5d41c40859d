#pragma once
// Form2: the data-log viewer. Shows the readings logged for one day (one
// day table of data.db) in a read-only bound grid, with a toolbar that opens
// the calendar panel (day picker) and the filter panel, exports the rows
// shown as CSV, steps through the rows and reloads them. The two panels
// float over the grid, snap to each other and to the window's edges and
// stay docked to an edge they were snapped to. Measures in twips.
//
// While an export runs, the toolbar, the picker and the filter are refused
// and a close stops the export first; the window is unloaded once the
// export has ended.

#include "history/DayPicker.h"
#include "platform/db/DataControl.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/DBGrid.h"
#include "platform/forms/FloatingPanels.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"

#include <QString>
#include <array>
#include <memory>

class LogCsvExport;

class Form2 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 2;
    static constexpr int DesignWidth = 9375;
    static constexpr int DesignHeight = 7335;
    static constexpr int ToolbarButtons = 8;
    // Window width above which the toolbar keeps its design spacing, centred.
    static constexpr int CentredToolbarWidth = 9600;
    // The file kinds offered by the export's dialog.
    static inline const QString CsvFilter = QStringLiteral("CSV (*.csv)|*.csv|*.* (*.*)|*.*");

    Form2();
    ~Form2() override;

    // Toolbar actions.
    void ShowCalendar();
    void ShowFilter();
    void ExportDialog();
    void MoveRecord(qint16 n);
    void RefreshData();

    void SetGridHeader();
    void ExportFile(const QString &FileName);
    // One quantity's clause of the filter; throws when a given bound is no
    // number or the recordset has no such field (the clause is then left out).
    QString Addstr(qint16 c, const QString &leftTXT, const QString &rightTXT, qint16 FieldIndex);

    void Resizeinit();
    void ReWindow();
    // Column 0 10 pixels wide, the load column hidden when the UPS reports
    // no load, and the others showing their headings whole and filling the
    // grid.
    void sizeColumns();

    bool isExporting() const { return m_export != nullptr; }

    // Day tables: the one shown and named by the position text, and the one
    // the filter selects from.
    QString ShownDay;
    QString QueryDay;

    korva::DataControl *Data1;
    std::unique_ptr<DayPicker> picker;
    korva::FloatingPanels panels;

    // Controls.
    korva::ControlArray<korva::PictureBox> Picture2;   // 0 title strip, 1 its picture
    korva::ControlArray<korva::PictureBox> Picture3;   // toolbar buttons
    korva::ControlArray<korva::Label> Label3;          // their captions
    korva::PictureBox *Picture5;                       // normal button face
    korva::PictureBox *Picture4;                       // pressed button face
    korva::PictureBox *Picture1;                       // panel title picture
    korva::ControlArray<korva::TextBox> Text1;         // 0 position box, 1-12 bounds
    korva::DBGrid *DBgrid1;
    korva::PictureBox *Picture12;                      // loading box
    korva::Label *Label5;
    korva::Frame *Frame2;                              // filter panel
    korva::PictureBox *Picture6;                       // its title bar
    korva::PictureBox *Picture7;                       // its close box
    korva::ControlArray<korva::Label> Label1;
    korva::ControlArray<korva::ComboBox> Combo1;       // time bounds
    korva::ControlArray<korva::ComboBox> Combo2;       // And/Or
    korva::ControlArray<korva::Line> Line1;
    korva::CommandButton *Command8;                    // Default
    korva::CommandButton *Command4;                    // OK
    korva::CommandButton *Command5;                    // Close
    korva::PictureBox *Picture8;                       // calendar panel
    korva::PictureBox *Picture9;                       // its close box
    korva::PictureBox *Picture10;                      // export progress box
    korva::PictureBox *Picture13;                      // its bar picture
    korva::Label *Label2;                              // export percentage

protected:
    void onLoad() override;
    void onResize() override;
    void onUnload(bool &cancel) override;

private:
    struct Design {
        qint16 left, top, width, height;
    };

    void buildToolbar();
    void buildGridAndBoxes();
    void buildFilterPanel();
    void buildCalendarPanel();
    void applyTexts();
    void fillFilterLists();
    void paintPictures();

    void dayPick(int Index, bool openRows);
    void showLoadingBox();
    void writePosition();
    void paintButton(int k, const korva::PictureBox &face);
    void Picture3_MouseDown(int k);
    void Picture3_MouseUp(int k);
    void toolbarAction(int k);
    void DBgrid1_MouseDown();
    void Command4_Click();
    // False, after a message naming the box, when a bound box holds neither
    // "Dont Care" nor a number its reading can hold.
    bool boundsReadable();
    void Command8_Click();
    void hideFilterRow(int row);
    QString fieldName(int index) const;
    int countRows(const QString &table) const;
    void dragPanel(int k, int button, float x, float y);

    LogCsvExport *m_export = nullptr;   // the export running, if any
    bool m_unloadAfterExport = false;

    qint16 DesignW = 0;
    std::array<Design, ToolbarButtons> DesignButton{};
    Design DesignStrip{};
    Design DesignPosition{};
    Design DesignGrid{};
};
