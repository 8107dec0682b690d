#pragma once
// Enter and Escape in a table window: Enter after an edit commits it and stays in the grid (no
// new row, no box, the window stays, the column kept); Escape drops what is typed and leaves the
// window and the stored value as they were. Tried on the given column of row 1 (by default the
// first editable text or number column) of the first grid shown in the window.

#include "common/ProgramIni.h"
#include "common/ui/EditGrid.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

inline void checkEnterAndEscapeStayInTheGrid(
    QWidget *window, const ScriptedDialogs &dialogs, int col = -1)
{
    QVERIFY(QTest::qWaitForWindowExposed(window));
    TMyEditGrid *grid = nullptr;
    for (TMyEditGrid *shown : window->findChildren<TMyEditGrid *>()) {
        if (shown->isVisible()) {
            grid = shown;
            break;
        }
    }
    QVERIFY(grid);
    for (int c = TMyEditGrid::FixedCols; c < grid->ColCount() && col < 0; ++c) {
        const TEditColKind kind = grid->ColKind(c);
        if (grid->ColEditable(c) && (kind == ekText || kind == ekInteger || kind == ekDecimal))
            col = c;
    }
    QVERIFY(col > 0);
    // No help page may open either.
    int helpPages = 0;
    SetHelpBrowser([&helpPages](const QString &) {
        ++helpPages;
        return true;
    });
    const auto noBrowser = qScopeGuard([] { SetHelpBrowser(nullptr); });
    const int rows = grid->RowCount();
    const int boxes = int(dialogs.boxes.size());
    grid->setFocus();
    grid->SelectCellAt(col, 1);
    QLineEdit *editor = grid->InplaceEditor();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(
        editor, grid->ColKind(col) == ekText ? QStringLiteral("Q") : QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(window->isVisible());
    QCOMPARE(grid->RowCount(), rows);
    QVERIFY2(int(dialogs.boxes.size()) == boxes,
        qPrintable(dialogs.boxes.isEmpty() ? QString() : dialogs.boxes.last().message));
    QCOMPARE(grid->Col(), col);
    QCOMPARE(helpPages, 0);
    // Enter may go on to the next row (the classes grid does).
    const int row = grid->Row();
    const QString stored = grid->CellText(col, row);
    editor = grid->InplaceEditor();
    QVERIFY(editor);

    editor->selectAll();
    QTest::keyClicks(
        editor, grid->ColKind(col) == ekText ? QStringLiteral("Z") : QStringLiteral("8"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QCOMPARE(editor->text(), stored);
    QCOMPARE(grid->CellText(col, row), stored);
    QCOMPARE(int(dialogs.boxes.size()), boxes);
    QCOMPARE(grid->RowCount(), rows);
    QCOMPARE(helpPages, 0);
}
