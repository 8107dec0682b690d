// The list pick in its window: what confirms a line and what picks nothing.

#include "common/Pickers.h"
#include "common/ui/SelectListDlg.h"
#include "support/ModalDialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

// Each test opens the modal pick through WithModal, whose second function acts on the dialog while
// the first is still waiting for its answer.
class TestSelectListDlg : public QObject
{
    Q_OBJECT
    const QStringList lines {QStringLiteral(" 0 D21   First"), QStringLiteral(" 1 D21   Second"),
        QStringLiteral(" 2 H21   Third")};

private Q_SLOTS:
    // The picker is a global hook, set before each test and removed after it so that none carries
    // over.
    void init() { InstallListPicker(); }
    void cleanup() { SetListPickerUi(nullptr); }

    // An index of -1 with the text left alone means nothing was picked.
    void pickAndClose_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<int>("preselected");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK takes the preselected line") << lines << 1 << "ok" << 1 << lines[1];
        QTest::newRow("a double click confirms its line")
            << lines << 0 << "double click 2" << 2 << lines[2];
        QTest::newRow("closed") << lines << 1 << "close" << -1 << "unchanged";
        QTest::newRow("OK with no line selected") << lines << -1 << "ok" << -1 << "unchanged";
        QTest::newRow("OK on an empty list") << QStringList() << 0 << "ok" << -1 << "unchanged";
    }
    void pickAndClose()
    {
        QFETCH(QStringList, list);
        QFETCH(int, preselected);
        QFETCH(QString, action);
        QFETCH(int, index);
        QFETCH(QString, text);
        QString chosen = QStringLiteral("unchanged");
        // Neither a line number nor the -1 of an empty pick, so an answer that was never assigned
        // shows up.
        int answer = -2;
        QString caption;
        const bool shown = WithModal<TFSelectListDlg>(
            [&] { answer = SelectFromList(QStringLiteral("Pick"), list, preselected, chosen); },
            [&](TFSelectListDlg &dlg) {
                caption = dlg.windowTitle();
                if (action == QLatin1String("ok")) {
                    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
                } else if (action == QLatin1String("close")) {
                    dlg.close();
                } else {
                    Q_EMIT dlg.ListBox()->itemDoubleClicked(dlg.ListBox()->item(2));
                }
            });
        QVERIFY(shown);
        QCOMPARE(caption, QStringLiteral("Pick"));
        QCOMPARE(answer, index);
        QCOMPARE(chosen, text);
    }

    // Unlike the index pick, which leaves its text argument alone, this one returns an empty
    // string when rejected; the "x" shows that it was replaced.
    void closedTextPickGivesNothing()
    {
        QString text = QStringLiteral("x");
        QVERIFY(WithModal<TFSelectListDlg>([&] { text = SelectTextFromList(QString(), lines); },
            [](TFSelectListDlg &dlg) {
                // The first line comes preselected.
                QCOMPARE(dlg.SelectedIndex(), 0);
                dlg.reject();
            }));
        QCOMPARE(text, QString());
        QVERIFY(WithModal<TFSelectListDlg>([&] { text = SelectTextFromList(QString(), lines); },
            [](TFSelectListDlg &dlg) { dlg.accept(); }));
        QCOMPARE(text, lines[0]);
    }
};

QTEST_MAIN(TestSelectListDlg)
#include "tst_selectlistdlg.moc"
