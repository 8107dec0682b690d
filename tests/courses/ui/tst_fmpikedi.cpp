// The description editor under the offscreen platform on a real event store with the shipped
// symbol files: symbols picked by a quick second click into a control and its copy in another
// stage, the F panel's kinds and values, the finish route, Delete, the clicks that do nothing,
// and the control the editor opens on. The window is rendered to PNG ($TRELKIN_SCREENSHOTS, else
// beside the test).

#include "common/SubLan.h"
#include "courses/DescriptionEditor.h"
#include "courses/SymbolFiles.h"
#include "courses/ui/Fm_PikEdi.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ShippedSymbols.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

namespace {

constexpr int Cell = TPikEdiPicker::Cell;

TControlRecord controlIn(int stage, int number)
{
    if (!SeekControl(stage, number)) return {};
    return ControlBuf;
}

// A click into column k (3..8) of visible row r (0..5) of the control picker.
void clickControl(Tfm_PikEdi &form, int r, int k)
{
    const int x = int(form.SeznKont->Sheet.ColumnX(k, 0)) + 6;
    QTest::mouseClick(form.SeznKont, Qt::LeftButton, {}, QPoint(x, r * Cell + 12));
}

// A click on the cell of `code` in the symbol list shown, at the time `ms`.
void clickSymbol(Tfm_PikEdi &form, const QString &code, qint64 ms)
{
    const int index = form.SeznPikt->Codes.indexOf(code);
    QVERIFY2(index >= 0, qPrintable(code));
    const int row = index / TSeznPikt::PerRow - form.SeznPikt->Top;
    QVERIFY(row >= 0 && row < TPikEdiPicker::VisibleRows);
    form.SeznPikt->Clock = [ms] { return ms; };
    const QPoint at((index % TSeznPikt::PerRow) * Cell + 12, row * Cell + 12);
    QTest::mouseClick(form.SeznPikt, Qt::LeftButton, {}, at);
}

void clickType(Tfm_PikEdi &form, int type)
{
    form.TypeFItems->button(type)->click();
}

// The pixels of column k in visible row r of the control picker.
QImage controlCell(const Tfm_PikEdi &form, int r, int k)
{
    const int x0 = int(form.SeznKont->Sheet.ColumnX(k, 1));
    const int x1 = int(form.SeznKont->Sheet.ColumnX(k + 1, 0));
    return form.SeznKont->Bitmap().copy(x0, r * Cell + 1, x1 - x0, Cell - 2);
}

} // namespace

class TestFmPikEdi : public QObject
{
    Q_OBJECT
    EventStore store;
    ShippedSymbols symbols;

private Q_SLOTS:
    void initTestCase() { QVERIFY(symbols.open()); }
    void cleanupTestCase() { symbols.close(); }
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        // Stage 1 in number order: 1 (start), 31, 32, 33, 45, 50, 51, 52; 45 is shared with
        // stage 3, which has nothing else.
        for (int stage : {3, 1}) {
            CurrentStage = stage;
            QVERIFY(AddControl(45, pkControl, QString(), 1, 2));
        }
        LinkControlToStage(45, 3);
        for (int number : {52, 31, 50, 33, 32, 51})
            QVERIFY(AddControl(number, pkControl, QString(), 3, 4));
        QVERIFY(AddControl(1, pkStart, QString(), 5, 6));
    }
    void cleanup()
    {
        store.close();
        CurrentStage = 1;
    }

    void pickIntoColumnDReachesTheStageCopies()
    {
        Tfm_PikEdi form;
        clickControl(form, 4, 4); // 45, column D
        QCOMPARE(form.SeznKont->SelRow, 5);
        QCOMPARE(form.SeznKont->SelString, 2);
        QCOMPARE(form.SeznPikt->Codes, form.SymbolLists[2]);
        const QImage empty = controlCell(form, 4, 4);

        // The first click only selects and names the symbol.
        clickSymbol(form, QStringLiteral("1.10"), 10000);
        QCOMPARE(form.Edit1->text(), QStringLiteral("1.10 Knoll"));
        QCOMPARE(controlIn(1, 45).Descriptions[2], QString());
        // A quick second click, even on another symbol, assigns the one selected before.
        clickSymbol(form, QStringLiteral("1.3"), 10100);
        for (int stage : {1, 3})
            QCOMPARE(controlIn(stage, 45).Descriptions[2], QStringLiteral("1.10"));
        QCOMPARE(form.Edit1->text(), QStringLiteral("1.10 Knoll"));
        QVERIFY(controlCell(form, 4, 4) != empty);
        // A slow click selects again and writes nothing.
        clickSymbol(form, QStringLiteral("1.3"), 11000);
        QCOMPARE(form.Edit1->text(), QStringLiteral("1.3 Re-entrant"));
        QCOMPARE(controlIn(1, 45).Descriptions[2], QStringLiteral("1.10"));
        // Column E offers its own symbols, then those of column D.
        clickControl(form, 4, 5);
        QCOMPARE(form.SeznPikt->Codes, form.SymbolLists[3]);
        QVERIFY(form.Edit1->text().isEmpty());
        QVERIFY(form.SeznPikt->SelCode.isEmpty());
        clickSymbol(form, QStringLiteral("1.3"), 20000);
        clickSymbol(form, QStringLiteral("1.3"), 20050);
        QCOMPARE(controlIn(3, 45).Descriptions[3], QStringLiteral("1.3"));
        QCOMPARE(controlIn(3, 45).Descriptions[2], QStringLiteral("1.10"));
        const QString folder = qEnvironmentVariable("TRELKIN_SCREENSHOTS");
        QVERIFY(form.grab().save(
            QDir(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder)
                .filePath(QStringLiteral("description-editor.png")),
            "PNG"));
    }

    void secondClickInterval_data()
    {
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("assigned");
        QTest::newRow("259 ms") << 259 << true;
        QTest::newRow("260 ms") << 260 << false;
        QTest::newRow("clock went back") << -50 << false;
    }
    void secondClickInterval()
    {
        QFETCH(int, gap);
        QFETCH(bool, assigned);
        Tfm_PikEdi form;
        clickControl(form, 1, 8); // 31, column H
        clickSymbol(form, QStringLiteral("12.2"), 50000);
        clickSymbol(form, QStringLiteral("12.2"), 50000 + gap);
        QCOMPARE(controlIn(1, 31).Descriptions[8], assigned ? QStringLiteral("12.2") : QString());
    }

    void columnFKindsAndValues()
    {
        Tfm_PikEdi form;
        QVERIFY(form.Panel1->isHidden());
        clickControl(form, 4, 6); // 45, column F
        QVERIFY(!form.Panel1->isHidden());
        // A control without a kind shows the plain value and offers no symbols.
        QCOMPARE(form.TypeFItems->checkedId(), 0);
        QVERIFY(!form.Edit2->isHidden());
        QVERIFY(form.Edit3->isHidden());
        QVERIFY(form.SeznPikt->Codes.isEmpty());

        clickType(form, FTypeSymbol);
        QCOMPARE(form.SeznPikt->Codes, form.SymbolLists[4]);
        QVERIFY(form.Edit2->isHidden());
        clickSymbol(form, QStringLiteral("10.2"), 1000);
        clickSymbol(form, QStringLiteral("10.2"), 1100);
        QCOMPARE(controlIn(3, 45).Descriptions[FValueString], QStringLiteral("10.2"));
        QCOMPARE(controlIn(3, 45).Descriptions[FTypeString], QStringLiteral("4"));

        // Another kind empties both values and offers no symbols again.
        clickType(form, 1);
        QCOMPARE(controlIn(3, 45).Descriptions[FTypeString], QStringLiteral("1"));
        QCOMPARE(controlIn(3, 45).Descriptions[FValueString], QString());
        QVERIFY(form.SeznPikt->Codes.isEmpty());
        QCOMPARE(form.Label1->text(), QStringLiteral("x"));
        QVERIFY(!form.Edit3->isHidden());
        QTest::keyClicks(form.Edit2, QStringLiteral("2"));
        QTest::keyClicks(form.Edit3, QStringLiteral("3456"));
        for (int stage : {1, 3}) {
            QCOMPARE(controlIn(stage, 45).Descriptions[FValueString], QStringLiteral("2"));
            QCOMPARE(controlIn(stage, 45).Descriptions[FSecondString], QStringLiteral("345"));
        }
        clickType(form, 3);
        QCOMPARE(form.Label1->text(), QStringLiteral("/"));
        QVERIFY(form.Edit2->text().isEmpty() && form.Edit3->text().isEmpty());
        QCOMPARE(controlIn(1, 45).Descriptions[FSecondString], QString());
        QTest::keyClicks(form.Edit2, QStringLiteral("6"));
        clickType(form, 2);
        QVERIFY(form.Label1->isHidden());

        // Column F of another row loads that row's values; coming back loads these.
        QTest::keyClicks(form.Edit2, QStringLiteral("7"));
        clickControl(form, 1, 6);
        QCOMPARE(form.TypeFItems->checkedId(), 0);
        QVERIFY(form.Edit2->text().isEmpty());
        clickControl(form, 4, 6);
        QCOMPARE(form.TypeFItems->checkedId(), 2);
        QCOMPARE(form.Edit2->text(), QStringLiteral("7"));
        // Leaving column F hides the panel.
        clickControl(form, 4, 7);
        QVERIFY(form.Panel1->isHidden());
        QCOMPARE(form.SeznPikt->Codes, form.SymbolLists[7]);
    }

    void routeTypeAndLength()
    {
        Tfm_PikEdi form;
        // Without a selected control the route is not written.
        form.RouteItems->button(5)->click();
        QCOMPARE(int(controlIn(1, 45).RouteType), 0);
        QCOMPARE(form.rgRoute->title(), QStringLiteral("Route type from:"));

        clickControl(form, 4, 3);
        QCOMPARE(form.rgRoute->title(), QStringLiteral("Route type from: 45"));
        QCOMPARE(form.RouteItems->checkedId(), 0);
        QVERIFY(!form.meRoute->isEnabled());
        form.RouteItems->button(1)->click();
        QVERIFY(form.meRoute->isEnabled());
        form.meRoute->selectAll();
        QTest::keyClicks(form.meRoute, QStringLiteral("150"));
        for (int stage : {1, 3}) {
            QCOMPARE(int(controlIn(stage, 45).RouteType), 1);
            QCOMPARE(int(controlIn(stage, 45).RouteLength), 150);
        }
        // Another row shows its own route; coming back shows this one.
        clickControl(form, 1, 3);
        QCOMPARE(form.rgRoute->title(), QStringLiteral("Route type from: 31"));
        QCOMPARE(form.RouteItems->checkedId(), 0);
        QCOMPARE(form.meRoute->text(), QStringLiteral("0"));
        clickControl(form, 4, 4);
        QCOMPARE(form.RouteItems->checkedId(), 1);
        QCOMPARE(form.meRoute->text(), QStringLiteral("150"));
        QCOMPARE(int(controlIn(1, 31).RouteType), 0);
    }

    void deleteClearsTheSelectedCell()
    {
        CurrentStage = 1;
        QVERIFY(SetControlDescription(controlIn(1, 45).Header.Id, 2, QStringLiteral("1.1")));
        QVERIFY(SetControlDescription(controlIn(1, 45).Header.Id, 3, QStringLiteral("8.1")));
        Tfm_PikEdi form;
        // Nothing selected: nothing to clear.
        QTest::keyClick(form.SeznKont, Qt::Key_Delete);
        QCOMPARE(controlIn(3, 45).Descriptions[2], QStringLiteral("1.1"));
        clickControl(form, 4, 4);
        QTest::keyClick(form.SeznKont, Qt::Key_Delete);
        for (int stage : {1, 3}) {
            QCOMPARE(controlIn(stage, 45).Descriptions[2], QString());
            QCOMPARE(controlIn(stage, 45).Descriptions[3], QStringLiteral("8.1"));
        }
    }

    void clicksThatDoNothing()
    {
        CurrentStage = 3; // one control only
        Tfm_PikEdi form;
        QCOMPARE(form.SeznKont->RecordCount(), 1);
        clickControl(form, 0, 2); // column B
        QCOMPARE(form.SeznKont->SelRow, 0);
        clickControl(form, 1, 4); // below the last control
        QCOMPARE(form.SeznKont->SelRow, 0);
        clickControl(form, 0, 8);
        QCOMPARE(form.SeznKont->SelRow, 1);
        // Column H's list fills one row: its second row is empty.
        QVERIFY(form.SeznPikt->Codes.size() <= TSeznPikt::PerRow);
        form.SeznPikt->Clock = [] { return qint64(1000); };
        QTest::mouseClick(form.SeznPikt, Qt::LeftButton, {}, QPoint(12, Cell + 12));
        QVERIFY(form.Edit1->text().isEmpty());
        QVERIFY(!form.SeznPikt->Clicked);
    }

    void opensOnTheControl_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("selRow");
        QTest::newRow("no control") << 1 << 0 << 0 << 0;
        QTest::newRow("unknown number") << 1 << 99 << 0 << 0;
        QTest::newRow("first point of the stage") << 3 << 45 << 0 << 0;
        QTest::newRow("second point") << 1 << 31 << 1 << 2;
        QTest::newRow("as far down as the list goes") << 1 << 33 << 2 << 4;
        // The list cannot scroll the last points to the top: their own row is selected.
        QTest::newRow("near the end") << 1 << 51 << 2 << 7;
    }
    void opensOnTheControl()
    {
        QFETCH(int, stage);
        QFETCH(int, number);
        QFETCH(int, top);
        QFETCH(int, selRow);
        CurrentStage = stage;
        bool checked = false;
        const bool shown = WithModal<Tfm_PikEdi>([number] { ShowDescriptionEditor(number); },
            [&](Tfm_PikEdi &form) {
                QCOMPARE(form.ScrollBar1->maximum(), stage == 1 ? 2 : 0);
                QCOMPARE(form.ScrollBar1->value(), top);
                QCOMPARE(form.SeznKont->Top, top);
                QCOMPARE(form.SeznKont->SelRow, selRow);
                QCOMPARE(form.SeznKont->SelCol, selRow > 0 ? 4 : 0);
                if (selRow > 0) {
                    QCOMPARE(form.SeznPikt->Codes, form.SymbolLists[2]);
                    QCOMPARE(form.SeznKont->SelectedNumber(), number);
                }
                checked = true;
            });
        QVERIFY(shown);
        QVERIFY(checked);
    }

    void scrollingByOneRowMatchesAFullPaint()
    {
        QVERIFY(SetControlDescription(controlIn(1, 50).Header.Id, 2, QStringLiteral("1.9")));
        Tfm_PikEdi stepped;
        stepped.ScrollBar1->setValue(1);
        stepped.ScrollBar1->setValue(2);
        Tfm_PikEdi jumped;
        jumped.ScrollBar1->setValue(2);
        QCOMPARE(stepped.SeznKont->Bitmap(), jumped.SeznKont->Bitmap());
        stepped.ScrollBar1->setValue(1);
        jumped.ScrollBar1->setValue(0);
        jumped.ScrollBar1->setValue(1);
        QCOMPARE(stepped.SeznKont->Bitmap(), jumped.SeznKont->Bitmap());
    }
};

QTEST_MAIN(TestFmPikEdi)
#include "tst_fmpikedi.moc"
