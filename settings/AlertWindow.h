#pragma once
// What the e-mail alert window (Form5) and the SMS alert window (Form9)
// share: a black window with a top strip that holds the test button and an
// emblem, caption strips with white labels, a line, the 13 x 3 grid of the
// twelve event types (name, "YES" when the alert is on, the alert's text)
// with its cell editor, and the OK button. The grid's filling and reading,
// the column-1 toggle, the editor's placement, the test button's faces, the
// check of the values that would break an alert's command line, and the
// resize rules are the same in both windows.

#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "settings/AlertCommandLine.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <array>
#include <functional>

class AlertWindow : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int EventCount = 12;
    static constexpr int GridRows = EventCount + 1;
    static constexpr int GridCols = 3;
    static constexpr int OnCol = 1;
    static constexpr int TextCol = 2;
    static constexpr int OverloadRow = 10;   // hidden while the UPS reports no load
    static inline const QString Yes = QStringLiteral("YES");

    using Flags = std::array<bool, EventCount>;
    using Texts = std::array<QString, EventCount>;

    // Records the layout at load: the grid's top, from which Resize sizes it.
    void Resizeinit();

    korva::ControlArray<korva::PictureBox> Picture2;   // 0 the top strip, 1 its strip image (hidden)
    korva::PictureBox *Picture3;                        // the test button
    korva::Label *Label4;                               // its caption
    korva::PictureBox *Emblem;                          // at the strip's right
    korva::ControlArray<korva::PictureBox> Picture12;   // caption strips
    korva::ControlArray<korva::Label> Label1;           // their captions
    korva::Line *Line1;
    korva::FlexGrid *MSFlexGrid1;
    korva::TextBox *Text7;                              // the text column's cell editor
    korva::CommandButton *Command2;                     // OK

protected:
    // The design layout of one window, in twips.
    struct Design {
        int number;
        double width, height;            // the window
        double testLeft;                 // the test button's left in the top strip
        QList<QPointF> captionStrips;    // Picture12(i), each 2415 x 300
        double lineY;                    // Line1, across the window
        QRectF grid;
        QRectF ok;
        QString emblemName;              // the emblem's control name
        const char *emblemPicture;
        double emblemMargin;             // from the emblem's right to the window's
        double editorInset;              // added to the editor's left and top
    };
    explicit AlertWindow(const Design &design);
    ~AlertWindow() override;

    // A text box of the window, 270 twips high.
    korva::TextBox *addBox(const QString &name, double left, double top, double width);

    // Load steps: the backdrop stretched over each caption strip; the grid's
    // size, headings and overload row; the emblem, the test button's normal
    // face, the strip image's 3-pixel width and Resizeinit.
    void paintCaptionStrips();
    void setUpGrid();
    void finishLoad();

    // The test button's caption, put on the lower part of its face.
    void setTestCaption(const QString &caption);
    // The captions of the strips, each centred in its strip's height as
    // its text is drawn (after every change of language).
    void centreStripCaptions();

    // Titles, event names and the overload row rule (load and Activate).
    void putGridHeadings();
    void fillGrid(const Flags &on, const Texts &texts);
    void readGrid(Flags &on, Texts &texts) const;

    // Hides the editor (a pending edit is dropped when `discard`).
    void closeEditor(bool discard);
    // The editor's left and width over the text column, by the placement rule.
    void placeEditorLeft();
    void placeEditorWidth();
    // Writes the editor's text into the cell it was opened on, whatever
    // cell is current now.
    void writeEditedCell();

    // False after a message (row 272) when one of the boxes, or with
    // `withTexts` one of the alert texts, holds "[", "]" or a line break;
    // the focus goes into that box or onto that cell.
    bool fieldsHold(const QList<korva::TextBox *> &boxes, bool withTexts);
    // Shows `message`, then puts the focus into `box`, or opens the editor
    // on the text of `row` when the row is shown.
    void refuse(const QString &message, korva::TextBox *box);
    void refuseCell(const QString &message, int row);

    void onResize() override;
    void onUnload(bool &cancel) override;

    // How a window's test message is told: its language rows, and the
    // program's exit status that leaves the outcome unknown (0: none).
    struct TestOutcomes {
        int notSentRow;
        int sentRow;
        int unknownExitStatus = 0;
    };
    // Runs the start of a test message, one at a time per window: asked for
    // while this window's test still runs, it is refused with a message
    // box. How the test came out is told in a box that names the test: the
    // row `notSentRow` and the reason (shortened, made printable), at once
    // for a program that cannot be started and later for one that failed;
    // the reason alone where the program ended with `unknownExitStatus`
    // (its own words say that nobody knows whether the message went out);
    // or the row `sentRow` (with the program's own words, when it gave
    // them: TXTSEND's answer).
    void startTest(const TestOutcomes &outcomes, const std::function<void(const AlertCommandLine::Ended &)> &start);

    // The test button's click, and the grid's scroll.
    virtual void sendTest() = 0;
    virtual void gridScrolled() = 0;
    // The editor has been laid over a cell of the text column.
    virtual void editorOpened() {}

    // Boxes whose width follows the window's (width = window - left - 150).
    QList<korva::TextBox *> m_stretchedBoxes;
    // Set while the editor is hidden without taking its text.
    bool m_discardEdit = false;
    // The row of the text cell the editor was opened on.
    int m_editRow = 1;

private:
    void setColumnWidths();
    // The grid line's width in twips.
    double gridLine() const;
    void gridClick();
    void openEditor();
    void paintTestFace(int face);

    Design m_design;
    double m_gridTopAtLoad = 0;
    QImage m_stripImage;
    QImage m_captionBackdrop;
    QImage m_emblemPicture;
    QImage m_testFaces[2];   // normal, pressed
};
