// The string grid on Qt's offscreen platform: clicks, keys and input-method text through Qt
// Test reach the grid and its editor with the user's change in the controls before the
// events fire, the clipboard is the desktop's, and the cells are drawn as they should look.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/rtl/NumText.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "vprocs/gui/vstrgrid.h"

using namespace vcl;
using namespace vprocs;
using rtl::UnicodeString;

namespace {

// Creates the output folder if needed and saves what the widget draws as a PNG file. The result of
// saving is not checked, so a failed write does not fail the test.
void SaveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(VP_SCREENSHOTS);
    widget->grab().save(QStringLiteral(VP_SCREENSHOTS "/") + name + ".png");
}

// A colour as the screen paints it (system colours from the application's palette).
QColor Rgb(TColor color) {
    return qt::ColorToQt(color);
}

// Inverts each channel, as the grid's check marks are expected to do: yellow (255, 255, 0) becomes
// blue (0, 0, 255).
QColor Inverse(const QColor& c) {
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

// The fixture shows a form with a grid of four columns and six rows, and the tests drive it
// through its Qt viewport. The form owns the grid; the raw pointers are valid until TearDown
// resets the form.
class GridInput : public testing::Test {
  protected:
    void SetUp() override {
        qt::InstallScreen();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 520, 320);
        grid = new TVStringGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 500, 300);
        for (const char16_t* name : {u"Name", u"Text", u"Count", u"Flag"}) {
            TVGridColumn* column = grid->Columns()->Add();
            column->SetName(name);
            column->SetCaption(name);
            column->SetWidth(110);
        }
        grid->SetRowCount(6);
        // The values are chosen so that changes show: the second column runs backwards (row 0
        // holds "text 5", row 5 "text 0"), so an ascending sort reverses it, and the Boolean
        // column is set in odd rows.
        for (int r = 0; r < 6; ++r) {
            grid->SetCells(0, r, u"row " + rtl::IntToStr(r));
            grid->SetCells(1, r, u"text " + rtl::IntToStr(5 - r));
            grid->SetCellType(2, r, vtInteger);
            grid->SetCells(2, r, rtl::IntToStr(r * 10));
            grid->SetCellType(3, r, vtBoolean);
            grid->SetCells(3, r, r % 2 ? u"1" : u"0");
        }
        grid->SetOptions(grid->Options() + TGridOptions{goEditing});
        form->Show();
        area = qobject_cast<QAbstractScrollArea*>(qt::WidgetOf(*grid));
        ASSERT_NE(area, nullptr);
        viewport = area->viewport();
        viewport->setFocus();
        // Lets the pending show, layout and focus events run, so that a test starts with a grid
        // that can take clicks and keys.
        QApplication::processEvents();
    }
    void TearDown() override {
        // Freeing the grid closes an open editor, which stores its text: the handlers that
        // tests bound to their locals go first.
        grid->OnSetEditText = nullptr;
        // The editor pointer can still be null here, when a test never opened the editor.
        if (grid->InplaceEditor())
            grid->InplaceEditor()->OnChange = nullptr;
        form.reset();
        qt::UninstallScreen();
        // The beep hook is global and may hold a reference to a test's local counter, so it is
        // cleared before the next test.
        SetMessageBeep(nullptr);
    }

    // The middle of a cell in viewport pixels. Rows are data rows, with -1 for the header, so
    // ClickCell(1, -1) clicks a column's header.
    QPoint Centre(int col, int row) const {
        const TRect r = grid->CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void ClickCell(int col, int row) {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, Centre(col, row));
    }
    // Finds the editor's widget through the focus, so it must be called while the editor is open.
    // The type of the result tells a single-line edit from a multi-line one.
    QWidget* Editor() const { return QApplication::focusWidget(); }
    QImage Shot() const { return viewport->grab().toImage(); }

    std::unique_ptr<TForm> form;
    TVStringGrid* grid = nullptr;
    QAbstractScrollArea* area = nullptr;
    QWidget* viewport = nullptr;
};

} // namespace

TEST_F(GridInput, ClicksSelectCellsAndHeaderClicksSortUpThenDown) {
    ClickCell(1, 3);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), 1);
    // Shift keeps the first clicked cell as the anchor, so the selection spans from column 1, row
    // 3 to column 2, row 4.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, Centre(2, 4));
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 3, 2, 4}));

    // Another column carries a sort mark beforehand, to show that a header click clears it instead
    // of adding a second sort key.
    grid->Columns()->Columns(0)->SetSortOrder(csDsc);
    ClickCell(1, -1);
    EXPECT_EQ(grid->Columns()->Columns(1)->SortOrder(), csAsc);
    EXPECT_EQ(grid->Columns()->Columns(0)->SortOrder(), csNone);
    EXPECT_EQ(grid->Cells(1, 0), u"text 0");
    ClickCell(1, -1);
    EXPECT_EQ(grid->Columns()->Columns(1)->SortOrder(), csDsc);
    EXPECT_EQ(grid->Cells(1, 0), u"text 5");
}

TEST_F(GridInput, TypedTextIsInTheEditorBeforeItsEventsAndStoredOnEnter) {
    ClickCell(0, 2);
    std::vector<UnicodeString> seen;
    UnicodeString stored;
    QTest::keyClick(viewport, Qt::Key_Return);
    TVSGInplaceEdit* editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Visible());
    // The handlers are bound after the editor has opened, because the editor object is not there
    // before. They read the editor's own text, which shows that the Qt change reaches the control
    // before the event fires.
    editor->OnChange = [&](rtl::TObject*) { seen.push_back(editor->Text()); };
    grid->OnSetEditText = [&](rtl::TObject*, int, int row, const UnicodeString& value) {
        EXPECT_EQ(row, 2);
        stored = value;
    };
    auto* line = qobject_cast<QLineEdit*>(Editor());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("row 2"));
    QTest::keyClicks(line, "new");
    ASSERT_FALSE(seen.empty());
    // The typed text replaces the old "row 2" rather than joining it, so the last change seen is
    // just "new".
    EXPECT_EQ(seen.back(), u"new");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(stored, u"new");
    EXPECT_EQ(grid->Cells(0, 2), u"new");
    EXPECT_TRUE(viewport->hasFocus() || area->hasFocus());

    // Typing on the grid opens the editor with what was typed.
    QTest::keyClicks(area, "x");
    ASSERT_TRUE(editor->Visible());
    EXPECT_EQ(editor->Text(), u"x");
}

TEST_F(GridInput, EscapeRestoresTheStoredTextAndFiresOnCancelEdit) {
    ClickCell(1, 1);
    UnicodeString cancelled;
    // The event receives the stored text, not the typed one: row 1 holds "text 4" (5 - 1), and
    // "zz" is dropped.
    grid->OnCancelEdit = [&](rtl::TObject*, int, int, const UnicodeString& v) { cancelled = v; };
    QTest::keyClick(viewport, Qt::Key_Return);
    QTest::keyClicks(Editor(), "zz");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(grid->InplaceEditor()->Visible());
    EXPECT_EQ(cancelled, u"text 4");
    EXPECT_EQ(grid->Cells(1, 1), u"text 4");
}

TEST_F(GridInput, SpaceAndDoubleClickToggleABooleanButNotAReadOnlyOne) {
    std::vector<UnicodeString> edits;
    grid->OnSetEditText = [&](rtl::TObject*, int, int, const UnicodeString& v) {
        edits.push_back(v);
    };
    // Row 0 starts at "0", so Space makes it "1" and the double click turns it back, with one
    // OnSetEditText for each toggle.
    ClickCell(3, 0);
    QTest::keyClick(viewport, Qt::Key_Space);
    EXPECT_EQ(grid->Cells(3, 0), u"1");
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, Centre(3, 0));
    EXPECT_EQ(grid->Cells(3, 0), u"0");
    EXPECT_EQ(edits, (std::vector<UnicodeString>{u"1", u"0"}));

    // Row 1 starts at "1". With voReadOnly neither Space nor the double click changes it, and the
    // list of edits keeps its two entries.
    grid->SetCellOptions(3, 1, {voReadOnly});
    ClickCell(3, 1);
    QTest::keyClick(viewport, Qt::Key_Space);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, Centre(3, 1));
    EXPECT_EQ(grid->Cells(3, 1), u"1");
    EXPECT_EQ(edits.size(), 2u);
}

TEST_F(GridInput, CtrlEnterMakesAListCellWhoseEditorTakesLines) {
    ClickCell(1, 0);
    // Ctrl+Enter gives the cell the voList option and opens it with a multi-line editor, so the
    // focused widget is now a QPlainTextEdit and not a QLineEdit.
    QTest::keyClick(viewport, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(grid->CellOptions(1, 0).Contains(voList));
    auto* text = qobject_cast<QPlainTextEdit*>(Editor());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(grid->InplaceEditor()->Height(), TVSGInplaceEdit::ListCellHeight);
    // The caret is moved behind "text 5" first, so that Enter adds a line at the end and does not
    // replace or split the existing text.
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "second");
    EXPECT_TRUE(grid->InplaceEditor()->Visible());
    EXPECT_EQ(grid->InplaceEditor()->Text(), u"text 5\r\nsecond");
    SaveScreenshot(form->Widget() ? qt::WidgetOf(*form) : viewport, "StringGridListEditor");
    // In a list cell plain Enter belongs to the text, so Ctrl+Enter is what closes the editor and
    // stores the lines, joined by CR LF.
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(grid->InplaceEditor()->Visible());
    EXPECT_EQ(grid->Cells(1, 0), u"text 5\r\nsecond");
}

TEST_F(GridInput, IntegerCellsRefuseLettersAndTakeASign) {
    int beeps = 0;
    SetMessageBeep([&] { ++beeps; });
    // The text is cleared again while the cell is a string and the integer type is put back
    // afterwards. Backspace in the editor then makes sure that the sign below is typed into empty
    // text.
    grid->SetCells(2, 0, u"");
    grid->SetCellType(2, 0, vtString);
    grid->SetCells(2, 0, u"");
    grid->SetCellType(2, 0, vtInteger);
    ClickCell(2, 0);
    QTest::keyClick(viewport, Qt::Key_Return);
    QWidget* editor = Editor();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_A);
    // The letter is refused with one beep. The sign and the digit are accepted, so the count is
    // still 1 at the end.
    EXPECT_EQ(beeps, 1);
    QTest::keyClick(editor, Qt::Key_Minus);
    QTest::keyClicks(editor, "7");
    EXPECT_EQ(grid->InplaceEditor()->Text(), u"-7");
    EXPECT_EQ(beeps, 1);
}

TEST_F(GridInput, CommittedInputMethodTextLandsInTheEditor) {
    ClickCell(0, 4);
    QInputMethodEvent onGrid;
    onGrid.setCommitString(QString::fromUtf16(u"\u65E5\u672C"));
    // No editor is open when the event reaches the grid. The grid has to open one and put the
    // committed text in place of "row 4".
    QApplication::sendEvent(area, &onGrid);
    ASSERT_TRUE(grid->InplaceEditor()->Visible());
    EXPECT_EQ(grid->InplaceEditor()->Text(), u"\u65E5\u672C");
    // The second commit goes to the editor's own widget and is added at the caret, behind the
    // first text.
    QInputMethodEvent more;
    more.setCommitString(QStringLiteral("!"));
    QApplication::sendEvent(Editor(), &more);
    EXPECT_EQ(grid->InplaceEditor()->Text(), u"\u65E5\u672C!");
}

TEST_F(GridInput, TheClipboardCarriesTheLocaleAndDecodesAnsiText) {
    ClickCell(0, 1);
    QTest::keyClick(viewport, Qt::Key_Return);
    // Locale 1049 matters twice: it is put on the clipboard with the copy, and it selects the code
    // page for the paste, where byte C0 is U+0410 in Windows-1251.
    grid->InplaceEditor()->SetLocale(1049);
    QWidget* editor = Editor();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("row 1"));
    EXPECT_EQ(Clipboard().Locale(), 1049u);

    auto* ansiOnly = new QMimeData;
    // This data offers ANSI text in the application's own format and no Unicode text, so the paste
    // has to decode it. The length 2 is given explicitly because the bytes end in a zero.
    ansiOnly->setData(QStringLiteral("application/x-vp-clipboard-1"), QByteArray("\xC0\0", 2));
    // The clipboard takes ownership of the data object, so the test does not delete it.
    QApplication::clipboard()->setMimeData(ansiOnly);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->InplaceEditor()->Text(), u"\u0410");
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), QString::fromUtf16(u"\u0410"));
}

TEST_F(GridInput, CellsAreDrawnInTheirColours) {
    // Colours are written with blue in the high byte and red in the low one: 0x00FFFF is yellow
    // and 0xFF0000 is blue. The row, the column and the selection get different colours, so one
    // pixel tells which rule won.
    grid->SetFixedCols(1);
    grid->SetActiveRowColor(0x00FFFF); // yellow
    grid->SetActiveColColor(0xFF0000); // blue
    grid->SetSelectedColor(0x00FF00);
    grid->Columns()->Columns(2)->SetReadOnly(true);
    grid->SetCellOptions(1, 2, {voButton});
    grid->SetCellOptions(1, 3, {voList});
    grid->SetCells(1, 3, u"two\r\nlines");
    ClickCell(1, 2);
    QApplication::processEvents();
    QImage shot = Shot();
    SaveScreenshot(qt::WidgetOf(*form), "StringGrid");

    // The check mark of a set Boolean in the current row: the inverse of the row's colour.
    auto hasColour = [&](const QImage& image, const TRect& r, const QColor& colour) {
        // Stops at the first pixel of exactly this colour. Scanning the whole cell means the test
        // need not know where the mark is drawn.
        for (int x = r.Left; x < r.Right; ++x)
            for (int y = r.Top; y < r.Bottom; ++y)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(shot, grid->CellRect(3, 3), Inverse(Rgb(grid->Color()))));
    EXPECT_FALSE(hasColour(shot, grid->CellRect(3, 4), Inverse(Rgb(grid->Color())))); // "0"
    // Row 2 is current after the click and started at "0". Its background is yellow, so the mark
    // must be blue, unlike the mark in row 3.
    grid->SetCells(3, 2, u"1"); // in the current row: the inverse of the row's colour
    QApplication::processEvents();
    shot = Shot();
    EXPECT_TRUE(hasColour(shot, grid->CellRect(3, 2), Inverse(Rgb(0x00FFFF))));

    // Active row, active column and the read-only mark's colour.
    const TRect inRow = grid->CellRect(2, 2);
    // Two pixels in from the corner is background: past the border and still before the text.
    EXPECT_EQ(shot.pixelColor(inRow.Left + 2, inRow.Top + 2), Rgb(0x00FFFF));
    // Row 4 is not the current row, so this cell of the current column shows the column's colour
    // and not the row's.
    const TRect inColumn = grid->CellRect(1, 4);
    EXPECT_EQ(shot.pixelColor(inColumn.Left + 2, inColumn.Top + 2), Rgb(0xFF0000));
    const TRect header = grid->CellRect(2, -1);
    // Looks just at the narrow strip on the left of the header, where the read-only mark is.
    // Column 1 is not read-only, and its whole header must lack the colour.
    EXPECT_TRUE(hasColour(shot, TRect{header.Left + 2, header.Top, header.Left + 8, header.Bottom},
                          Rgb(0x44CDFB)));
    EXPECT_FALSE(hasColour(shot, grid->CellRect(1, -1), Rgb(0x44CDFB)));

    // The ellipsis button sits at the right of the current cell.
    ASSERT_NE(grid->CellButton(), nullptr);
    EXPECT_TRUE(grid->CellButton()->Visible());
    const TRect current = grid->CellRect(1, 2);
    EXPECT_EQ(grid->CellButton()->Left() + grid->CellButton()->Width(), current.Right);

    // The selection of other rows.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, Centre(2, 4));
    QApplication::processEvents();
    shot = Shot();
    const TRect selected = grid->CellRect(2, 3);
    EXPECT_EQ(shot.pixelColor(selected.Left + 2, selected.Top + 2), Rgb(0x00FF00));
}

TEST_F(GridInput, TheSortMarkPointsUpForAscendingAndDownForDescending) {
    // Sets the order, paints, and returns the number of dark pixels for each row of the mark, from
    // top to bottom. A mark pointing up is narrow in the first entry and wide in the last.
    auto markRows = [&](TColumnSorting order) {
        // Automatic sorting is off, so setting the order changes the mark and leaves the rows
        // alone.
        grid->SetAutoSort(false);
        grid->Columns()->Columns(1)->SetSortOrder(order);
        QApplication::processEvents();
        const QImage shot = Shot();
        const TRect header = grid->CellRect(1, -1);
        // Dark outline pixels per row of the triangle's box: the wide end is where most are.
        std::vector<int> dark;
        for (int y = header.Top + 2; y < header.Bottom - 2; ++y) {
            int n = 0;
            for (int x = header.Right - 21; x <= header.Right - 11; ++x)
                n += shot.pixelColor(x, y).lightness() < 60 ? 1 : 0;
            // Rows without dark pixels are left out, so front and back are the first and last rows
            // of the triangle itself and not of the empty space around it.
            if (n)
                dark.push_back(n);
        }
        return dark;
    };
    const std::vector<int> up = markRows(csAsc);
    ASSERT_GE(up.size(), 3u);
    EXPECT_GT(up.back(), up.front());
    const std::vector<int> down = markRows(csDsc);
    ASSERT_GE(down.size(), 3u);
    EXPECT_GT(down.front(), down.back());
    SaveScreenshot(viewport, "StringGridSortDown");
}

TEST_F(GridInput, TheEllipsisButtonFiresOnButtonClickAndLeavesWithItsOption) {
    grid->SetCellOptions(1, 3, {voButton});
    int clicks = 0;
    // The handler removes the option that shows the button while the button's own click is still
    // being handled. The grid must therefore hide the button and keep the object, which is read
    // again after the click.
    grid->OnButtonClick = [&](rtl::TObject*) {
        ++clicks;
        grid->SetCellOptions(1, 3, {});
    };
    ClickCell(1, 3);
    QApplication::processEvents();
    // Paints at once, so that the button is in place before it is looked up.
    viewport->repaint();
    ASSERT_NE(grid->CellButton(), nullptr);
    auto* button = qobject_cast<QPushButton*>(qt::WidgetOf(*grid->CellButton()));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QString::fromUtf16(u"\u00B7\u00B7\u00B7"));
    EXPECT_EQ(button->font().family(), qt::MapFontName(u"Arial"));
    // 10 * 96 / 72 is 13.33, which becomes 13 whole pixels.
    EXPECT_EQ(button->font().pixelSize(), 13); // 10 points at 96 pixels per inch
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(grid->CellButton()->Visible());
    EXPECT_FALSE(button->isVisible());
    // The handler refers to the local counter, and TearDown does not clear this event.
    grid->OnButtonClick = nullptr;
}

TEST_F(GridInput, TheScrollBarAndTheTopRowFollowEachOther) {
    grid->SetRowCount(500);
    QApplication::processEvents();
    QScrollBar* bar = area->verticalScrollBar();
    grid->SetTopRow(300);
    EXPECT_EQ(bar->value(), 301); // the underlying row under the header
    // The bar counts the header as row 0, so value 51 is data row 50, the reverse of the step from
    // 300 to 301 above.
    bar->setValue(51);
    EXPECT_EQ(grid->TopRow(), 50);
    EXPECT_EQ(bar->maximum(), grid->MaxTopRow());
    // With row 50 at the top, row 55 is in view, so its centre can be clicked. This shows that the
    // hit test uses the scrolled position.
    ClickCell(0, 55);
    EXPECT_EQ(grid->Row(), 55);
    QTest::keyClick(viewport, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Row(), 499);
    // Moving by key to the last row must scroll the bar to its end as well.
    EXPECT_EQ(bar->value(), bar->maximum());
}
