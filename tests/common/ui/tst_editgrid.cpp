/*
 * Drives an editable grid widget in a real window with keyboard and mouse, and checks which cell
 * texts it hands over, when, and where the selection ends up. The test grid keeps its rows in a
 * list of string lists and logs each write together with the grid's busy state, so a test compares
 * both the stored data and the exact sequence of writes. The window adds a second input field,
 * which lets focus leave the grid without leaving the cell. A test that types first calls open(),
 * which waits until the in-place editor has the focus. Message boxes are answered by a script that
 * must be filled before the key that raises them.
 */
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/ui/EditGrid.h"
#include "common/ui/KBXForms.h"
#include "platform/Folders.h"
#include "platform/UserRegistry.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// One call of SetCellText. The defaulted comparison lets a test check the whole write log in one
// go, so a surplus or repeated write fails as well as a missing one.
struct TWrite
{
    int col;
    int row;
    QString text;
    // What Busy() returned inside the call. The tests expect true in each write, so the grid has
    // to mark itself busy before it hands the text over.
    bool busy;
    bool operator==(const TWrite &) const = default;
};

// Columns: 1 name (text), 2 integer, 3 decimal, 4 digit list, 5 check box, 6 text of at most 3,
// 7 button, 8 not editable. A row is valid when it has a name.
class TTestGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    // Nine columns are the row number column 0 plus the eight strings of a data row, so column c
    // is found at index c - 1. Odd rows start with the check box set, even rows with it clear.
    explicit TTestGrid(int rows, QWidget *parent = nullptr) : TMyEditGrid(parent)
    {
        SetColCount(9);
        SetColKind(2, ekInteger);
        SetColKind(3, ekDecimal);
        SetColKind(4, ekDigitList);
        SetColKind(5, ekCheckBox);
        // The limit is shorter than the "12345" each row starts with, so loading this cell gives
        // the editor a text that is already too long.
        SetColMaxLength(6, 3);
        SetColKind(7, ekButton);
        SetColEditable(8, false);
        for (int r = 1; r <= rows; ++r) {
            data.append({QStringLiteral("name %1").arg(r), QString(), QString(), QString(),
                r % 2 == 1 ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("12345"),
                QStringLiteral("pick"), QStringLiteral("ro %1").arg(r)});
        }
        // The row count comes from data.size(), so the rows must be appended first. Six rows give
        // a row count of 7 with the header.
        FillGrid();
    }

    // Indexed as data[row - 1][col - 1], because row 0 is the header and column 0 the row number.
    QList<QStringList> data;
    // Grows through the whole test and is not cleared between steps, hence the tests check either
    // its last entry or its size.
    QList<TWrite> writes;
    // Header texts by column; the others are "H" + the column.
    QStringList headers;
    int rowsAdded = 0;
    // Makes SetCellText force a paint in the middle of a write, the moment when the grid is busy.
    bool paintWhileWriting = false;
    // Cells of kind ekOwnerDraw are filled with this colour when set.
    QColor ownColour;

    void FillGrid() override { SetRowCount(int(data.size()) + FixedRows); }
    // Serves the header, the row number and the data in that order. A cell outside the data leaves
    // text as the caller passed it, so a row count briefly larger than the list does no harm here.
    void GetCellText(int col, int row, QString &text) override
    {
        if (OwnerDrawing() && ownColour.isValid()) Canvas()->fillRect(DrawRect(), ownColour);
        if (row == 0)
            text = headers.value(col).isEmpty() ? QStringLiteral("H%1").arg(col) : headers[col];
        else if (col == 0)
            text = QString::number(row);
        else if (row - 1 < data.size() && col - 1 < data.at(row - 1).size())
            text = data.at(row - 1).at(col - 1);
    }
    // Logs before storing and does not check the range: row and col must name an existing data
    // cell, both counted from 1.
    void SetCellText(int col, int row, const QString &text) override
    {
        writes.append({col, row, text, Busy()});
        // As a question box would, while the grid is busy.
        if (paintWhileWriting) viewport()->repaint();
        // A click on a button cell arrives here with an empty text. Storing it would wipe the
        // caption "pick".
        if (ColKind(col) != ekButton) data[row - 1][col - 1] = text;
    }
    // Eight strings match columns 1 to 8. The name is empty, so by IsCellValid the new row is not
    // valid until one is written.
    void AddRowData() override
    {
        ++rowsAdded;
        data.append(QStringList(8));
    }
    // Takes the row from Row(), so the selection must still be on the row to delete when the grid
    // calls this.
    void DeleteRowData() override { data.removeAt(Row() - 1); }
    // Looks at the stored name, not at the editor. A name that is typed but still pending counts
    // only after it has been written.
    bool IsCellValid(int col) override { return col != 1 || !data.at(Row() - 1).at(0).isEmpty(); }
};

// A grid of another class, whose widths are kept apart.
class TOtherGrid : public TTestGrid
{
    Q_OBJECT
public:
    using TTestGrid::TTestGrid;
};

// A window with the grid and a plain input field below it. Both are children of the form and are
// deleted with it.
class TGridForm : public TKBXForm
{
public:
    // The grid class is a parameter so that the same window can be built around TOtherGrid, whose
    // widths are stored under another name.
    template<class Grid> static std::unique_ptr<TGridForm> create(int rows)
    {
        auto form = std::make_unique<TGridForm>();
        form->grid = new Grid(rows, form.get());
        form->other = new QLineEdit(form.get());
        auto *layout = new QVBoxLayout(form.get());
        layout->addWidget(form->grid);
        layout->addWidget(form->other);
        form->resize(760, 320);
        // Called last, when the grid and the input field already exist and are laid out.
        form->FormCreate();
        return form;
    }
    TTestGrid *grid = nullptr;
    QLineEdit *other = nullptr;
};

// Reads the width of one column straight from the registry, bypassing the grid. Gives no value
// when the key for that grid class cannot be opened.
std::optional<int> storedWidth(const QString &gridClass, int col)
{
    TUserRegistry registry;
    if (!registry.OpenKey(GridsRegistryKey + gridClass + QLatin1Char('\\'), false))
        return std::nullopt;
    return registry.ReadInteger(QStringLiteral("width") + QString::number(col));
}

// The current widths of columns 0 to ColCount() - 1, as a list that can be compared in one step.
QList<int> widths(const TMyEditGrid &grid)
{
    QList<int> w;
    for (int c = 0; c < grid.ColCount(); ++c)
        w.append(grid.ColWidth(c));
    return w;
}

} // namespace

class TestEditGridWidget : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> root;
    // Made anew for each test, so the count of recorded boxes starts at zero.
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TGridForm> form;
    // Points into form, which owns the grid; valid only as long as the form lives.
    TTestGrid *grid = nullptr;

    // Returns false when the window does not become active or the editor does not get the focus in
    // time. Keys are sent to the editor, so callers must stop on false, as it may not exist.
    bool open(int rows = 6)
    {
        form = TGridForm::create<TTestGrid>(rows);
        grid = form->grid;
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) return false;
        grid->setFocus();
        return QTest::qWaitFor([this] {
            return grid->InplaceEditor() != nullptr && grid->InplaceEditor()->hasFocus();
        });
    }
    QLineEdit *editor() const { return grid->InplaceEditor(); }
    // CellRect counts from the grid's corner, while the mouse event goes to the viewport and
    // counts from the viewport's corner, so the viewport's position is subtracted.
    void clickCell(int col, int row)
    {
        const QPoint at = grid->CellRect(col, row).center() - grid->viewport()->pos();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // The pixel in the middle of a cell's check mark.
    QColor markPixel(int col, int row)
    {
        const QRect cell = grid->CellRect(col, row).translated(-grid->viewport()->pos());
        const QImage image = grid->viewport()->grab().toImage();
        // On a scaled screen the grabbed image has more pixels than the widget has units: at a
        // ratio of 2, point 31 is pixel 62.
        const qreal ratio = image.devicePixelRatio();
        // The mark is taken as a square of 11 centred in the cell. In a cell 64 wide it starts at
        // (64 - 11) / 2 = 26, and its middle lies at 31.
        const QPoint mid(
            cell.left() + (cell.width() - 11) / 2 + 5, cell.top() + (cell.height() - 11) / 2 + 5);
        return image.pixelColor(QPoint(int(mid.x() * ratio), int(mid.y() * ratio)));
    }

private Q_SLOTS:
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        SettingsFolder = root->filePath(QStringLiteral("settings"));
        QDir().mkpath(SettingsFolder);
        ResetLangTable();
        ResetStartupSettings();
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    // The form goes first, while the dialogs and the settings folder are still there for anything
    // it does on closing. The grid dies with it, so the pointer is cleared. The folder's name is
    // dropped before the folder itself.
    void cleanup()
    {
        form.reset();
        grid = nullptr;
        dialogs.reset();
        SettingsFolder.clear();
        root.reset();
    }

    void typedKeysAreFilteredByColumnKind_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("integer") << 2 << "12a"
                                 << "12";
        // The comma is refused and the minus sign taken, so four keys leave three characters.
        QTest::newRow("decimal") << 3 << "-1,5"
                                 << "-15";
        // The same keys as in the decimal row, but a digit list keeps the comma too.
        QTest::newRow("digit list") << 4 << "-1,5"
                                    << "-1,5";
        QTest::newRow("text") << 1 << "Jo -1,5"
                              << "Jo -1,5";
    }
    void typedKeysAreFilteredByColumnKind()
    {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QVERIFY(open());
        grid->SelectCellAt(col, 1);
        QCOMPARE(grid->Col(), col);
        QVERIFY(editor());
        QTest::keyClicks(editor(), typed);
        QCOMPARE(editor()->text(), written);
        // Typing alone writes nothing; the Down key that follows leaves the cell and causes the
        // single write, addressed to row 1 although the selection is then on row 2.
        QVERIFY(grid->writes.isEmpty());
        QTest::keyClick(editor(), Qt::Key_Down);
        QCOMPARE(grid->writes, QList<TWrite>({{col, 1, written, true}}));
        QCOMPARE(grid->Row(), 2);
    }

    void lengthLimitCountsFromTheFirstKeystroke()
    {
        QVERIFY(open());
        grid->SelectCellAt(6, 1);
        QCOMPARE(editor()->text(), QStringLiteral("12345"));
        // Loaded with a text longer than the limit: the first key still goes in.
        editor()->setCursorPosition(5);
        // The 6 goes in as the first key and makes six characters; the 7 is refused, because the
        // text is now over the limit of 3.
        QTest::keyClicks(editor(), "67");
        QCOMPARE(editor()->text(), QStringLiteral("123456"));
        // Down writes the overlong text as it stands, and Up brings it back from the data, so the
        // limit applies to keys and does not cut a stored text.
        QTest::keyClick(editor(), Qt::Key_Down);
        QTest::keyClick(editor(), Qt::Key_Up);
        QCOMPARE(grid->Row(), 1);
        QCOMPARE(editor()->text(), QStringLiteral("123456"));
        // Back in the cell whose pending text was over the limit: the first key replaces it.
        QTest::keyClicks(editor(), "9876");
        // The 9 replaces the whole text, 8 and 7 fill it up to three characters, and the 6 no
        // longer fits.
        QCOMPARE(editor()->text(), QStringLiteral("987"));
        QTest::keyClick(editor(), Qt::Key_Down);
        QCOMPARE(grid->writes, QList<TWrite>({{6, 1, "123456", true}, {6, 1, "987", true}}));
    }

    // Follows a pending text through each way of leaving or not leaving the cell: focus to another
    // field, Enter, a mouse click, Tab and closing the window.
    void valueIsWrittenOnlyWhenTheCellIsLeft()
    {
        QVERIFY(open());
        grid->SelectCellAt(1, 2);
        QTest::keyClicks(editor(), "Eva");
        // Focus elsewhere in the window is not leaving the cell.
        form->other->setFocus();
        QVERIFY(QTest::qWaitFor([this] { return form->other->hasFocus(); }));
        QTest::keyClicks(form->other, "x");
        QVERIFY(grid->writes.isEmpty());
        QCOMPARE(editor()->text(), QStringLiteral("Eva"));

        // Enter writes and stays.
        editor()->setFocus();
        QCOMPARE(editor()->selectedText(), QStringLiteral("Eva")); // back in the grid, all selected
        // Drops the selection and puts the caret at the end, so that the "na" typed later is
        // appended to "Eva" instead of replacing it.
        editor()->end(false);
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(grid->writes, QList<TWrite>({{1, 2, "Eva", true}}));
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 2));
        // Nothing has changed since the first Enter, so the second one must not write again.
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(grid->writes.size(), 1);

        // A click on another cell writes the pending text to the cell it was typed into.
        QTest::keyClicks(editor(), "na");
        clickCell(2, 3);
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 3));
        QCOMPARE(grid->writes.last(), (TWrite {1, 2, "Evana", true}));
        QCOMPARE(grid->data.at(1).at(0), QStringLiteral("Evana"));

        // Tab leaves too; closing the window writes what is still pending.
        QTest::keyClicks(editor(), "4");
        QTest::keyClick(editor(), Qt::Key_Tab);
        QCOMPARE(grid->writes.last(), (TWrite {2, 3, "4", true}));
        QCOMPARE(grid->Col(), 3);
        QTest::keyClicks(editor(), "7.5");
        // The writes so far are "Eva", "Evana" and "4". The "7.5" is still pending and becomes the
        // fourth write when the window closes.
        QCOMPARE(grid->writes.size(), 3);
        form->close();
        QCOMPARE(grid->writes.last(), (TWrite {3, 3, "7.5", true}));
    }

    // Enter commits and stays in the grid; Escape drops the typing and stays too. Neither
    // reaches the window's default button or closes the window.
    void enterAndEscapeStayInTheGrid()
    {
        QVERIFY(open());
        auto *button = new QPushButton(QStringLiteral("OK"), form.get());
        button->setDefault(true);
        form->layout()->addWidget(button);
        int clicks = 0;
        // An Enter that got through to the window would press the default button and show up in
        // this count.
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        grid->setFocus();
        QVERIFY(QTest::qWaitFor([this] { return editor() && editor()->hasFocus(); }));

        grid->SelectCellAt(1, 2);
        QTest::keyClicks(editor(), "Eva");
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(grid->writes, QList<TWrite>({{1, 2, "Eva", true}}));
        // The keypad's Enter is a key code of its own and is tested apart. With nothing pending it
        // must neither write, nor press the button, nor add a row.
        QTest::keyClick(editor(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicks, 0);
        QVERIFY(form->isVisible());
        QCOMPARE(grid->rowsAdded, 0);

        QTest::keyClicks(editor(), "XYZ");
        QTest::keyClick(editor(), Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QCOMPARE(editor()->text(), QStringLiteral("Eva"));
        // The first Escape had typing to drop; this one has none, and still must not reach the
        // window and close it.
        QTest::keyClick(editor(), Qt::Key_Escape);
        QVERIFY(form->isVisible());
        // Nothing of the dropped text is written on leaving the cell or the window.
        QTest::keyClick(editor(), Qt::Key_Down);
        form->close();
        QCOMPARE(grid->writes.size(), 1);
        QCOMPARE(grid->data.at(1).at(0), QStringLiteral("Eva"));
    }

    // A write that repaints the viewport while the grid is busy leaves cells blank. The test makes
    // this happen through paintWhileWriting and then waits for a neighbouring name to appear
    // again.
    void cellsNotDrawnWhileWritingAreDrawnAfterwards()
    {
        QVERIFY(open());
        // What the window shows, not a fresh rendering.
        auto inkIn = [this](int col, int row) {
            const QRect cell
                = grid->CellRect(col, row).translated(grid->mapTo(form.get(), QPoint(0, 0)));
            // Read from the screen, since grabbing the widget would paint it afresh and hide a
            // repaint that did not take place.
            const QImage image = form->screen()->grabWindow(form->winId()).toImage();
            const QColor background = grid->palette().color(QPalette::Base);
            int ink = 0;
            // Counts the pixels that differ from the base colour. A blanked cell gives 0, a drawn
            // name more than 0.
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    ink += image.pixelColor(x, y) != background;
            return ink;
        };
        QVERIFY(QTest::qWaitFor([&] { return inkIn(1, 3) > 0; }));
        grid->paintWhileWriting = true;
        // A click on a check box writes at once, so one click is enough to get a paint during a
        // write.
        clickCell(5, 2);
        QCOMPARE(grid->writes.size(), 1);
        // The rows around the cell, blanked while the grid was busy, are drawn again.
        QVERIFY(QTest::qWaitFor([&] { return inkIn(1, 3) > 0; }, 2000));
    }

    void ctrlDeleteAsksFirst_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("names");
        // The names open() gives its six rows. Row 5 is the one to be deleted, so the Yes cases
        // expect this list without "name 5".
        const QStringList all {"name 1", "name 2", "name 3", "name 4", "name 5", "name 6"};
        QTest::newRow("answered No") << int(roDeleteRows) << int(mrNo) << QString() << true << all;
        QTest::newRow("answered Yes")
            << int(roDeleteRows) << int(mrYes) << QString() << true
            << QStringList {"name 1", "name 2", "name 3", "name 4", "name 6"};
        // What was typed into the deleted row does not land in the row that moves up.
        QTest::newRow("Yes with a value typed")
            << int(roDeleteRows) << int(mrYes) << "Karel" << true
            << QStringList {"name 1", "name 2", "name 3", "name 4", "name 6"};
        QTest::newRow("No with a value typed")
            << int(roDeleteRows) << int(mrNo) << "Karel" << true << all;
        // The answer Yes is prepared but must not be used: without roDeleteRows no box may appear.
        QTest::newRow("rows may not be deleted") << 0 << int(mrYes) << QString() << false << all;
    }
    void ctrlDeleteAsksFirst()
    {
        QFETCH(int, options);
        QFETCH(int, answer);
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        QFETCH(QStringList, names);
        QVERIFY(open());
        QCOMPARE(grid->RowOptions, uint8_t(0)); // both off until a grid allows them
        grid->RowOptions = uint8_t(options);
        // Set before the key is sent, because the box is raised and answered while the key is
        // being handled.
        dialogs->answers = {TModalResult(answer)};
        grid->SelectCellAt(1, 5);
        QTest::keyClicks(editor(), typed);
        QTest::keyClick(editor(), Qt::Key_Delete, Qt::ControlModifier);
        if (asked) {
            QCOMPARE(dialogs->boxes.size(), 1);
            QCOMPARE(dialogs->boxes.at(0).message, QStringLiteral("Delete row 5 ?!"));
            QCOMPARE(dialogs->boxes.at(0).type, mtConfirmation);
            QCOMPARE(dialogs->boxes.at(0).buttons, TMsgDlgButtons(mbYesNo));
        } else {
            QVERIFY(dialogs->boxes.isEmpty());
        }
        // A shorter list of expected names means that the row was deleted. The editor then has to
        // show "name 6", which has moved to index 4.
        const bool deleted = names.size() < 6;
        // The editor shows the row now in the place; a value typed into a kept row stays pending.
        QCOMPARE(editor()->text(), !deleted && !typed.isEmpty() ? typed : grid->data.at(4).at(0));
        // Leaving the cell brings out a text that is still pending. "Karel" must land in row 5 if
        // that row was kept, and must not overwrite "name 6" if it was deleted.
        QTest::keyClick(editor(), Qt::Key_Up);
        if (!deleted && !typed.isEmpty()) names[4] = typed;
        QStringList shown;
        for (const QStringList &row : grid->data)
            shown << row.at(0);
        QCOMPARE(shown, names);
        QCOMPARE(grid->RowCount(), names.size() + 1);
    }

    void ctrlInsertNeedsAValidRow()
    {
        QVERIFY(open(2));
        // Emptied directly in the data, which makes row 2 invalid without a write in the log.
        grid->data[1][0].clear();
        grid->SelectCellAt(2, 2);
        QTest::keyClick(editor(), Qt::Key_Insert, Qt::ControlModifier);
        QVERIFY(dialogs->boxes.isEmpty()); // inserting not allowed
        QCOMPARE(grid->RowCount(), 3);

        grid->RowOptions = roInsertRows | roDeleteRows;
        // Inserting is allowed now, but the row has no name: a warning appears and AddRowData is
        // not called.
        QTest::keyClick(editor(), Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes.at(0).message, QStringLiteral("Current row is not valid"));
        QCOMPARE(dialogs->boxes.at(0).type, mtWarning);
        QCOMPARE(grid->RowCount(), 3);
        QCOMPARE(grid->rowsAdded, 0);

        // The name typed but not yet written makes the row valid: it is written first.
        QTest::keyClick(editor(), Qt::Key_Left);
        QCOMPARE(grid->Col(), 1);
        QTest::keyClicks(editor(), "Petr");
        QTest::keyClick(editor(), Qt::Key_Insert, Qt::ControlModifier);
        // Still the one box from before, so this time no warning came up. "Petr" had to be written
        // before the row was tested.
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(grid->writes, QList<TWrite>({{1, 2, "Petr", true}}));
        QCOMPARE(grid->RowCount(), 4);
        QCOMPARE(grid->rowsAdded, 1);
        QCOMPARE(grid->data.size(), 3);
    }

    void checkClickWritesWithoutSelecting()
    {
        QVERIFY(open());
        grid->SelectCellAt(2, 3);
        QCOMPARE(grid->data.at(0).at(4), QStringLiteral("1"));
        QCOMPARE(markPixel(5, 1), QColor(Qt::black));
        // Row 1 is odd and starts as "1" with a black mark. The click writes "0" and turns it
        // white, while the selection stays at column 2, row 3.
        clickCell(5, 1);
        QCOMPARE(grid->writes, QList<TWrite>({{5, 1, "0", true}}));
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 3));
        QCOMPARE(markPixel(5, 1), QColor(Qt::white));
        clickCell(5, 1);
        QCOMPARE(grid->writes.last(), (TWrite {5, 1, "1", true}));
        QCOMPARE(markPixel(5, 1), QColor(Qt::black));

        // A button cell tells the grid it was clicked, with an empty text, and is not selected.
        clickCell(7, 4);
        QCOMPARE(grid->writes.last(), (TWrite {7, 4, QString(), true}));
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 3));
    }

    // The fill is done in GetCellText while OwnerDrawing() holds. The middle of the cell must show
    // exactly that colour, so nothing painted later may cover it there.
    void ownerDrawnCellsAreDrawnByTheDescendant()
    {
        QVERIFY(open());
        grid->SetColKind(8, ekOwnerDraw);
        grid->ownColour = QColor(200, 0, 0);
        const QRect cell = grid->CellRect(8, 2).translated(-grid->viewport()->pos());
        const QImage image = grid->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        QCOMPARE(image.pixelColor(
                     QPoint(int(cell.center().x() * ratio), int(cell.center().y() * ratio))),
            QColor(200, 0, 0));
    }

    void comboBoxStandsOverComboCells()
    {
        QVERIFY(open());
        // The combo box is a child of the form, not of the grid, so its place is checked in the
        // form's coordinates.
        auto *combo = new QComboBox(form.get());
        combo->hide();
        grid->ComboBox = combo;
        grid->SetColKind(3, ekComboBox);
        grid->SelectCellAt(3, 2);
        QVERIFY(combo->isVisible());
        QVERIFY(QTest::qWaitFor([combo] { return combo->hasFocus(); }));
        const QRect cell = grid->CellRect(3, 2);
        QCOMPARE(
            combo->geometry().topLeft(), grid->mapTo(form.get(), cell.topLeft()) + QPoint(1, 2));
        QCOMPARE(combo->size(), cell.size() + QSize(1, 1));
        // While it stands there, the cell's editor takes no key.
        QTest::keyClicks(editor(), "5");
        QCOMPARE(editor()->text(), QString());
        // Leaving the combo cell must hide the box and give the focus back to the editor, which
        // takes keys again.
        grid->SelectCellAt(1, 2);
        QCOMPARE(grid->Col(), 1);
        QVERIFY(!combo->isVisible());
        QVERIFY(editor()->hasFocus());
        QTest::keyClicks(editor(), "5");
        QCOMPARE(editor()->text(), QStringLiteral("5"));
    }

    // With true the search starts at the top, with false it goes on after the last hit.
    // FindInColumn ignores case but wants the whole cell: rows 2 and 4 match "Vakant", "Vakantní"
    // in row 5 does not. A failed search shows a box and keeps both the selection and the last
    // hit.
    void findInColumnThenFromTheTop()
    {
        QVERIFY(open());
        grid->data[1][0] = QStringLiteral("Vakant");
        grid->data[3][0] = QStringLiteral("VAKANT");
        grid->data[4][0] = QStringLiteral("Vakantní");
        QVERIFY(grid->FindInColumn(1, QStringLiteral("Vakant"), true));
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 2));
        QCOMPARE(editor()->text(), QStringLiteral("Vakant"));
        QVERIFY(grid->FindInColumn(1, QStringLiteral("Vakant"), false));
        QCOMPARE(grid->Row(), 4);
        QVERIFY(dialogs->boxes.isEmpty());
        QVERIFY(!grid->FindInColumn(1, QStringLiteral("Vakant"), false));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes.at(0).message, QStringLiteral("Not found"));
        QCOMPARE(dialogs->boxes.at(0).type, mtInformation);
        QCOMPARE(grid->Row(), 4);
        QCOMPARE(grid->LastFindRow(), 4);
        QVERIFY(grid->FindInColumn(1, QStringLiteral("Vakant"), true));
        QCOMPARE(grid->Row(), 2);

        // Contained anywhere in a row; a hit in a column that is not editable moves nothing.
        QVERIFY(grid->FindText(QStringLiteral("AME 3"), true));
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 3));
        // Found in column 8, which cannot be selected. Only LastFindRow moves to 5, so the next
        // search starts behind that row and finds nothing.
        QVERIFY(grid->FindText(QStringLiteral("ro 5"), false));
        QCOMPARE(grid->LastFindRow(), 5);
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 3));
        QVERIFY(!grid->FindText(QStringLiteral("ro 5"), false));
    }

    void hitBelowTheScreenBecomesTheLastRowShown()
    {
        QVERIFY(open(300));
        grid->data[249][0] = QStringLiteral("Zelený");
        const int visible = grid->VisibleRowCount();
        QVERIFY(visible > 3);
        QVERIFY(grid->FindInColumn(1, QStringLiteral("zelený"), true));
        QCOMPARE(grid->Row(), 250);
        // The hit is the last of the visible rows: with 10 rows on the screen, rows 241 to 250 are
        // shown.
        QCOMPARE(grid->TopRow(), 250 - visible + 1);
        QVERIFY(grid->CellRect(1, 250).isValid());
        // Above the screen, as a search from the top finds it.
        grid->data[9][0] = QStringLiteral("Zelený");
        QVERIFY(grid->FindInColumn(1, QStringLiteral("Zelený"), true));
        QCOMPARE(grid->Row(), 10);
        // The hit is put at the bottom here too, unless that would scroll above row 1: with 8
        // visible rows the top is 3, with 12 it is 1.
        QCOMPARE(grid->TopRow(), std::max(1, 10 - visible + 1));
    }

    void travelSkipsCheckBoxColumn()
    {
        QVERIFY(open());
        grid->SelectCellAt(4, 2);
        QTest::keyClick(editor(), Qt::Key_Right);
        QCOMPARE(grid->Col(), 6);
        QTest::keyClick(editor(), Qt::Key_Left);
        QCOMPARE(grid->Col(), 4);
        QTest::keyClick(editor(), Qt::Key_Tab);
        QCOMPARE(grid->Col(), 6);
        QTest::keyClick(editor(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid->Col(), 4);
        // Inside a typed text the arrows move the caret (writing what was typed); at its end
        // they move on.
        QTest::keyClicks(editor(), "12");
        // The caret goes from 2 to 1 inside "12", so the column stays, but the pending text is
        // written.
        QTest::keyClick(editor(), Qt::Key_Left);
        QCOMPARE(grid->Col(), 4);
        QCOMPARE(editor()->cursorPosition(), 1);
        QCOMPARE(grid->writes, QList<TWrite>({{4, 2, "12", true}}));
        QTest::keyClick(editor(), Qt::Key_Right);
        QCOMPARE(grid->Col(), 4);
        // The Right before this one brought the caret back to the end; from there the key moves
        // on, past the check box in column 5. Nothing is pending, so there is still one write.
        QTest::keyClick(editor(), Qt::Key_Right);
        QCOMPARE(grid->Col(), 6);
        QCOMPARE(grid->writes.size(), 1);
        // Right of column 6 lie only a button and a column that is not editable: it stays.
        editor()->selectAll();
        QTest::keyClick(editor(), Qt::Key_Right);
        QCOMPARE(grid->Col(), 6);
        clickCell(8, 4);
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(6, 2));
        // The check box reacts although it cannot be selected: row 4 is even, so its "0" becomes
        // "1".
        clickCell(5, 4);
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(6, 2));
        QCOMPARE(grid->writes.last(), (TWrite {5, 4, "1", true}));
    }

    // Widths are stored when a window closes and taken up when the next one is shown, under the
    // name of the grid's class. Before it is shown, the second window still has the designed
    // widths.
    void twoWindowsWithOneGridClassShareTheirWidths()
    {
        auto first = TGridForm::create<TTestGrid>(3);
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        QCOMPARE(first->grid->GridClassName(), QStringLiteral("TTestGrid"));
        const QList<int> designed = widths(*first->grid);
        QCOMPARE(designed.at(0), 30);
        QCOMPARE(designed.at(3), 64);
        first->grid->SetColWidth(0, 44);
        first->grid->SetColWidth(2, 90);
        first->grid->SetColWidth(8, 25);
        first->close();
        QCOMPARE(storedWidth("TTestGrid", 2), std::optional<int>(90));

        auto second = TGridForm::create<TTestGrid>(3);
        QCOMPARE(widths(*second->grid), designed);
        second->show();
        QVERIFY(QTest::qWaitForWindowExposed(second.get()));
        QCOMPARE(widths(*second->grid), QList<int>({44, 64, 90, 64, 64, 64, 64, 64, 25}));

        // TOtherGrid differs in nothing but its class name, so getting the designed widths shows
        // that the name alone keeps them apart.
        auto other = TGridForm::create<TOtherGrid>(3);
        other->show();
        QVERIFY(QTest::qWaitForWindowExposed(other.get()));
        QCOMPARE(other->grid->GridClassName(), QStringLiteral("TOtherGrid"));
        QCOMPARE(widths(*other->grid), designed);
    }

    // However narrow a column is made, its header and the widest number of its field fit:
    // an eight-digit card is not cut to its last six digits.
    void columnsFitTheirHeaderAndWidestNumber()
    {
        TTestGrid grid(2);
        grid.headers = {QString(), QStringLiteral("Nat.code"), QStringLiteral("Card")};
        // A limit of eight characters makes "88888888" the widest number the column must hold, so
        // the width of 10 asked for below has to be raised.
        grid.SetColMaxLength(2, 8);
        grid.SetColWidth(1, 10);
        grid.SetColWidth(2, 10);
        QFont header = grid.font();
        // The header is measured at a size of 11 pixels, apart from the grid's own font, which is
        // used for the number.
        header.setPixelSize(11);
        QVERIFY(
            grid.ColWidth(1) > QFontMetrics(header).horizontalAdvance(QStringLiteral("Nat.code")));
        QVERIFY(
            grid.ColWidth(2) > grid.fontMetrics().horizontalAdvance(QStringLiteral("88888888")));
        // Wider than needed stays as it is made.
        grid.SetColWidth(2, 300);
        QCOMPARE(grid.ColWidth(2), 300);
    }

    void fewerStoredWidthsThanColumns()
    {
        {
            TUserRegistry registry;
            // The second argument is true here because the values are about to be written;
            // storedWidth passes false, as it only reads. The inner block closes the registry
            // object before the window reads the widths.
            QVERIFY(registry.OpenKey(GridsRegistryKey + QStringLiteral("TTestGrid\\"), true));
            registry.WriteInteger(QStringLiteral("width0"), 35);
            registry.WriteInteger(QStringLiteral("width1"), 111);
            registry.WriteInteger(QStringLiteral("width2"), 77);
            // Lies beyond the nine columns. It must be ignored and must not add a column, while
            // columns 3 to 8, which have no stored value, keep their 64.
            registry.WriteInteger(QStringLiteral("width12"), 500);
        }
        auto shown = TGridForm::create<TTestGrid>(3);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QCOMPARE(widths(*shown->grid), QList<int>({35, 111, 77, 64, 64, 64, 64, 64, 64}));
        QCOMPARE(shown->grid->ColCount(), 9);
    }
};

QTEST_MAIN(TestEditGridWidget)
#include "tst_editgrid.moc"
