#include "common/EditGrid.h"
#include "common/SubLan.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>

namespace {

// What an editor of the column holds after each character has been offered to it, the editor
// having been loaded with `stored` (all selected, so the first character replaces it).
QString typeInto(TGridEditModel &edit, const TEditColumn &column, const QString &stored,
    const QString &keys, bool replaceStored = true)
{
    const int col = 3;
    const int row = 2;
    edit.EditorLoaded();
    QString text = replaceStored ? QString() : stored;
    for (QChar c : keys) {
        if (!edit.AcceptsChar(c, column, col, row, false)) continue;
        text += c;
        edit.EditorChanged(col, row, text, true);
    }
    return text;
}

TEditColumn column(TEditColKind kind, int maxLength = 0)
{
    TEditColumn c;
    c.Kind = kind;
    c.MaxLength = maxLength;
    c.Editable = true;
    return c;
}

} // namespace

class TestEditGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ResetLangTable(); }

    void keyFilterByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("integer drops a letter") << int(ekInteger) << "12a"
                                                << "12";
        QTest::newRow("integer drops the decimal point") << int(ekInteger) << "-1.5"
                                                         << "-15";
        QTest::newRow("decimal drops a comma") << int(ekDecimal) << "-1,5"
                                               << "-15";
        QTest::newRow("decimal keeps a point") << int(ekDecimal) << "-1.5e"
                                               << "-1.5";
        QTest::newRow("digit list keeps a comma") << int(ekDigitList) << "-1,5"
                                                  << "-1,5";
        QTest::newRow("digit list keeps points") << int(ekDigitList) << "1.2,3;4 "
                                                 << "1.2,34";
        QTest::newRow("text keeps anything") << int(ekText) << "Žák -1,5"
                                             << "Žák -1,5";
        QTest::newRow("combo box keeps anything") << int(ekComboBox) << "a1,"
                                                  << "a1,";
        QTest::newRow("no other digits") << int(ekInteger) << "١٢3"
                                         << "3";
    }
    void keyFilterByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TGridEditModel edit;
        QCOMPARE(typeInto(edit, column(TEditColKind(kind)), QString(), typed), kept);
    }

    void lengthLimitCountsThePendingText()
    {
        TGridEditModel edit;
        const TEditColumn three = column(ekInteger, 3);
        QCOMPARE(typeInto(edit, three, QString(), "12345"), QStringLiteral("123"));

        // Just loaded with a longer stored text, caret at the end: the first key still goes in,
        // the next does not.
        QCOMPARE(typeInto(edit, three, "12345", "67", false), QStringLiteral("123456"));
        // Back on a cell whose last pending text filled the column.
        QCOMPARE(typeInto(edit, three, "123", "9"), QStringLiteral("9"));
        // Typing in another cell is not limited by this cell's text.
        edit.EditorChanged(3, 2, "123", true);
        QVERIFY(edit.AcceptsChar('4', three, 3, 3, false));
        QVERIFY(!edit.AcceptsChar('4', three, 3, 2, false));
        // No limit at all.
        QCOMPARE(typeInto(edit, column(ekText), QString(), "abcdefgh"), QStringLiteral("abcdefgh"));
    }

    void visibleComboBoxTakesNoKey()
    {
        TGridEditModel edit;
        edit.EditorLoaded();
        QVERIFY(!edit.AcceptsChar('a', column(ekText), 1, 1, true));
        QVERIFY(edit.AcceptsChar('a', column(ekText), 1, 1, false));
    }

    void commitOnlyWhatWasModifiedInsideTheGrid()
    {
        TGridEditModel edit;
        edit.EditorLoaded();
        QVERIFY(!edit.TakeCommit(5, 10, 1, 1)); // nothing typed

        edit.EditorChanged(2, 3, "abc", true);
        const std::optional<TCellEdit> first = edit.TakeCommit(5, 10, 1, 1);
        QVERIFY(first);
        QCOMPARE(first->Col, 2);
        QCOMPARE(first->Row, 3);
        QCOMPARE(first->Text, QStringLiteral("abc"));
        QVERIFY(!edit.Modified);
        QVERIFY(!edit.TakeCommit(5, 10, 1, 1)); // written once only

        // A change the editor itself does not count as modified is not written.
        edit.EditorChanged(2, 3, "abd", false);
        QVERIFY(!edit.TakeCommit(5, 10, 1, 1));

        // Cells that have gone (rows deleted meanwhile) or fixed cells are never written.
        edit.EditorChanged(2, 9, "x", true);
        QVERIFY(!edit.TakeCommit(5, 9, 1, 1));
        QVERIFY(!edit.Modified);
        edit.EditorChanged(0, 3, "x", true);
        QVERIFY(!edit.TakeCommit(5, 10, 1, 1));
        edit.EditorChanged(2, 3, "x", true);
        edit.Discard();
        QVERIFY(!edit.TakeCommit(5, 10, 1, 1));
    }

    void columnDefaults()
    {
        TEditColumns columns;
        QVERIFY(!columns.Editable(0));
        QVERIFY(columns.Editable(1));
        QVERIFY(columns.Editable(16));
        QVERIFY(!columns.Editable(17));
        QCOMPARE(columns.Kind(40), ekText);
        QCOMPARE(columns.MaxLength(3), 0);
        // Setting a far column leaves the ones before it as they were.
        columns.SetKind(20, ekCheckBox);
        QVERIFY(columns.Editable(16));
        QVERIFY(!columns.Editable(18));
        QCOMPARE(columns.Kind(19), ekText);
        QCOMPARE(columns.Kind(20), ekCheckBox);
    }

    void travelSkipsColumnsThatCannotBeSelected_data()
    {
        // Columns: 1 text, 2 check box, 3 button, 4 integer, 5 not editable, 6 drawn, 7 decimal.
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("landed");
        QTest::newRow("selectable column") << 4 << 1 << 4;
        QTest::newRow("right over check box and button") << 2 << 1 << 4;
        QTest::newRow("left over button and check box") << 3 << 4 << 1;
        QTest::newRow("right over not editable and drawn") << 5 << 4 << 7;
        QTest::newRow("left over drawn and not editable") << 6 << 7 << 4;
        QTest::newRow("asked left of current, nothing left") << 2 << 7 << 1;
        QTest::newRow("fixed column") << 0 << 1 << -1;
        QTest::newRow("beyond the last column") << 8 << 7 << -1;
    }
    void travelSkipsColumnsThatCannotBeSelected()
    {
        QFETCH(int, asked);
        QFETCH(int, current);
        QFETCH(int, landed);
        TEditColumns columns;
        columns.SetKind(2, ekCheckBox);
        columns.SetKind(3, ekButton);
        columns.SetKind(4, ekInteger);
        columns.SetEditable(5, false);
        columns.SetKind(6, ekOwnerDraw);
        columns.SetKind(7, ekDecimal);
        QCOMPARE(SelectColumnTarget(columns, asked, current, 8, 1), landed);
    }

    void travelStopsWhenNothingLiesThatWay()
    {
        TEditColumns columns;
        columns.SetEditable(1, false);
        columns.SetKind(4, ekCheckBox);
        // Column 1 asked from column 3 (Tab wrapping to the next row): nothing left of it.
        QCOMPARE(SelectColumnTarget(columns, 1, 3, 5, 1), -1);
        QCOMPARE(SelectColumnTarget(columns, 4, 3, 5, 1), -1);
        QCOMPARE(SelectColumnTarget(columns, 4, 3, 6, 1), 5);
    }

    void findEqualRowIgnoresCzechLetterCase()
    {
        const QStringList names {"Header", "Vakant", "Novák", "vakant", "NOVÁK", "Vakantní"};
        const TCellTextSource cell
            = [&](int col, int row) { return col == 2 ? names.at(row) : QStringLiteral("other"); };
        QCOMPARE(FindEqualRow(cell, 2, "VAKANT", 0, 5), 1);
        QCOMPARE(FindEqualRow(cell, 2, "VAKANT", 1, 5), 3);
        QCOMPARE(FindEqualRow(cell, 2, "VAKANT", 3, 5), -1); // equal, not contained
        QCOMPARE(FindEqualRow(cell, 2, "novák", 2, 5), 4);
        QCOMPARE(FindEqualRow(cell, 2, "novák", 0, 3), 2);
        QCOMPARE(FindEqualRow(cell, 2, "novák", 2, 3), -1); // the last row counts no further
    }

    void findContainingCellGoesRowByRow()
    {
        // Row 0 is the header; columns 1..3.
        const QList<QStringList> rows {{"-", "Club", "Name", "Card"},
            {"1", "SKOB", "Jan Novák", "123"}, {"2", "ZBM", "Petr Dvořák", "456"},
            {"3", "NOVÁČCI", "Eva Malá", "789"}};
        const TCellTextSource cell = [&](int col, int row) { return rows.at(row).at(col); };
        int col = -1;
        int row = -1;
        QVERIFY(FindContainingCell(cell, "ák", 0, 3, 1, 3, col, row));
        QCOMPARE(QPoint(col, row), QPoint(2, 1));
        QVERIFY(FindContainingCell(cell, "ÁK", 1, 3, 1, 3, col, row));
        QCOMPARE(QPoint(col, row), QPoint(2, 2));
        // A further hit in the same row is passed over: the search goes on after the last row.
        QVERIFY(FindContainingCell(cell, "nov", 0, 3, 1, 3, col, row));
        QCOMPARE(QPoint(col, row), QPoint(2, 1));
        QVERIFY(FindContainingCell(cell, "nov", 1, 3, 1, 3, col, row));
        QCOMPARE(QPoint(col, row), QPoint(1, 3));
        QVERIFY(!FindContainingCell(cell, "nov", 3, 3, 1, 3, col, row));
        QCOMPARE(QPoint(col, row), QPoint(1, 3)); // untouched without a hit
        // The fixed column is not searched.
        QVERIFY(!FindContainingCell(cell, "2", 0, 3, 1, 1, col, row));
    }

    void topRowMakesTheHitTheLastRowShown()
    {
        QCOMPARE(TopRowShowing(15, 10, 10, 1), 10); // already shown
        QCOMPARE(TopRowShowing(19, 10, 10, 1), 10);
        QCOMPARE(TopRowShowing(20, 10, 10, 1), 11);
        QCOMPARE(TopRowShowing(80, 1, 10, 1), 71);
        QCOMPARE(TopRowShowing(5, 30, 10, 1), 1); // above: at least the first data row
        QCOMPARE(TopRowShowing(25, 30, 10, 1), 16);
    }

    void deleteQuestion() { QCOMPARE(DeleteRowQuestion(12), QStringLiteral("Delete row 12 ?!")); }

    void sortedListIgnoresCaseAndKeepsDuplicates()
    {
        TRowKeyList list;
        QVERIFY(list.Sorted());
        list.Add("beta");
        list.Add("Alpha");
        list.Add("gamma");
        QCOMPARE(list.Items(), QStringList({"Alpha", "beta", "gamma"}));
        // An equal text goes before the ones already listed.
        QCOMPARE(list.Add("BETA"), 1);
        QCOMPARE(list.Items(), QStringList({"Alpha", "BETA", "beta", "gamma"}));
        int index = -1;
        QVERIFY(list.Find("Beta", index));
        QCOMPARE(index, 1);
        QVERIFY(!list.Find("delta", index));
        QCOMPARE(index, 3);
        QCOMPARE(list.IndexOf("GAMMA"), 3);
        QCOMPARE(list.IndexOf("delta"), -1);
        list.Delete(0);
        QCOMPARE(list.Count(), 3);

        // Unsorted: texts stay where they are put; sorting again orders them.
        list.SetSorted(false);
        list.Add("aaa");
        list.Insert(0, "zzz");
        QCOMPARE(list.Items(), QStringList({"zzz", "BETA", "beta", "gamma", "aaa"}));
        QCOMPARE(list.IndexOf("AAA"), 4);
        list.SetSorted(true);
        QCOMPARE(list.Items(), QStringList({"aaa", "BETA", "beta", "gamma", "zzz"}));
    }

    void bulkFillingOrdersAsAddingOneByOne()
    {
        // Row texts as grids build them: a sort prefix with many equal ones, then the key.
        QRandomGenerator random(7);
        const QStringList prefixes {
            "Novák", "NOVÁK", "Dvořák", "dvořák", "Černý", "Adam", "adam", "Zelený"};
        QStringList texts;
        for (int i = 0; i < 600; ++i) {
            const QString prefix = prefixes.at(random.bounded(prefixes.size()));
            // Every fifth text equal to another but for letter case, to test the order of equals.
            texts << (i % 5 == 0 ? prefix : prefix + QString::number(random.bounded(40)));
        }
        TRowKeyList oneByOne;
        for (const QString &t : texts.mid(0, 200))
            oneByOne.Add(t);
        TRowKeyList bulk;
        for (const QString &t : texts.mid(0, 200))
            bulk.Add(t);

        for (const QString &t : texts.mid(200))
            oneByOne.Add(t);
        bulk.BeginUpdate();
        for (const QString &t : texts.mid(200))
            bulk.Add(t);
        QCOMPARE(bulk.Count(), 600);
        bulk.EndUpdate();
        QCOMPARE(bulk.Items(), oneByOne.Items());

        bulk.BeginUpdate();
        bulk.Clear();
        for (const QString &t : texts)
            bulk.Add(t);
        bulk.EndUpdate();
        TRowKeyList fresh;
        for (const QString &t : texts)
            fresh.Add(t);
        QCOMPARE(bulk.Items(), fresh.Items());
    }
};

QTEST_APPLESS_MAIN(TestEditGrid)
#include "tst_editgrid.moc"
