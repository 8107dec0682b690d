/*
 * Tests the file dialog helpers with scripted dialogs, so that no window opens. A filter of
 * descriptions and patterns split by | yields both the default extension and the name filters.
 * ExecuteFileDialog passes these to the dialog, completes the chosen name and, when saving, asks
 * before overwriting. ChooseFileIn and ChooseOpenFile work on a single string that brings the
 * filter in and takes the name out. Each test creates its scripted objects before the call that
 * uses them.
 */
#include "common/FileDialog.h"
#include "common/SubLan.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

// The folder lives as long as the test object and is not emptied between tests, so names matter: a
// leftover list.txt would bring up the overwrite question in the saving rows.
class TestFileDialog : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void init() { ResetLangTable(); }

    void defaultExtension_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("ext");
        QTest::newRow("one pattern") << "Text files |*.txt"
                                     << "txt";
        QTest::newRow("first of several") << "Reports|*.qer;*.txt"
                                          << "qer";
        // The first *. in the whole string counts, even inside the description: lower-case qer
        // comes from the brackets, not from *.QER.
        QTest::newRow("pattern in the description") << "TRKN reports (*.qer)|*.QER"
                                                    << "qer";
        QTest::newRow("bare pattern") << "*.PUN"
                                      << "PUN";
        QTest::newRow("three characters") << "Pages|*.html"
                                          << "htm";
        QTest::newRow("short extension") << "C files|*.c|Headers|*.h"
                                         << "c";
        // One *.* anywhere switches the default off, even though *.txt comes first.
        QTest::newRow("all files anywhere") << "Text|*.txt|All files|*.*"
                                            << "";
        QTest::newRow("no pattern") << "Anything"
                                    << "";
    }
    void defaultExtension()
    {
        QFETCH(QString, filter);
        QFETCH(QString, ext);
        QCOMPARE(DefaultExtOfFilter(filter), ext);
    }

    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("description and pattern")
            << "Bitmap file |*.BMP" << QStringList {"Bitmap file (*.BMP *.bmp)"};
        QTest::newRow("patterns in the description are not doubled")
            << "TRKN reports (*.qer)|*.QER" << QStringList {"TRKN reports (*.QER *.qer)"};
        QTest::newRow("bare pattern") << "*.PUN" << QStringList {"*.PUN *.pun"};
        QTest::newRow("all files match names without a dot")
            << "Epson printer file (*.*)|*.*" << QStringList {"Epson printer file (*)"};
        // Each pattern is followed by its lower-case and upper-case forms, less those already
        // listed: *.Csv gains *.csv and *.CSV, *.txt only *.TXT. This keeps matching independent
        // of case on file systems that tell the cases apart.
        QTest::newRow("two pairs and a list")
            << "Text|*.txt;*.Csv|All|*.*"
            << QStringList {"Text (*.txt *.TXT *.Csv *.csv *.CSV)", "All (*)"};
    }
    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(NameFiltersOfFilter(filter), expected);
    }

    void saveAddsTheExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("result");
        const QString d = dir.path();
        QTest::newRow("name without extension") << d + "/list"
                                                << "Text|*.txt" << d + "/list.txt";
        QTest::newRow("name with extension") << d + "/list.csv"
                                             << "Text|*.txt" << d + "/list.csv";
        QTest::newRow("filter with *.*") << d + "/list"
                                         << "Text|*.txt|All|*.*" << d + "/list";
        // The rule looks at the whole name, so the dot of the folder counts.
        QTest::newRow("folder with a dot") << d + "/v1.2/list"
                                           << "Text|*.txt" << d + "/v1.2/list";
    }
    void saveAddsTheExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, filter);
        QFETCH(QString, result);
        ScriptedDialogs boxes;
        ScriptedFileDialog dialog;
        dialog.answers = {chosen};
        QString name = QStringLiteral("start");
        QVERIFY(ExecuteFileDialog(QStringLiteral("Save"), name, filter, true, QString()));
        QCOMPARE(name, result);
        // No row's target exists, so no overwrite question may come up.
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(dialog.requests.size(), 1);
        QCOMPARE(dialog.requests.first().FileName, QStringLiteral("start"));
        QCOMPARE(dialog.requests.first().DefaultExt, DefaultExtOfFilter(filter));
        QVERIFY(dialog.requests.first().Save);
    }

    void overwriteIsAsked()
    {
        const QString existing = dir.filePath(QStringLiteral("results.txt"));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        ScriptedDialogs boxes;
        ScriptedFileDialog dialog;
        // The same name at each of the three dialogs below.
        dialog.answers = QStringList(3, dir.filePath(QStringLiteral("results")));

        boxes.answers = {mrNo};
        QString name;
        // No makes the call return false at once. The dialog is not opened again, which would use
        // up an answer meant for a later call.
        QVERIFY(!ExecuteFileDialog(
            QStringLiteral("Save"), name, QStringLiteral("Text|*.txt"), true, QString()));
        QCOMPARE(boxes.boxes.size(), 1);
        // The dialog answered without an extension, yet the question names results.txt: the
        // extension has to be added before the existence check, or the overwrite would go
        // unnoticed.
        QCOMPARE(boxes.boxes.first().message,
            QStringLiteral("File %1 already exists. Overwrite it ?").arg(existing));
        QCOMPARE(boxes.boxes.first().type, mtWarning);
        QCOMPARE(boxes.boxes.first().buttons, mbYesNo);

        boxes.answers = {mrYes};
        QVERIFY(ExecuteFileDialog(
            QStringLiteral("Save"), name, QStringLiteral("Text|*.txt"), true, QString()));
        QCOMPARE(name, existing);

        // Opening an existing file asks nothing.
        QVERIFY(ExecuteFileDialog(
            QStringLiteral("Open"), name, QStringLiteral("Text|*.txt"), false, QString()));
        QCOMPARE(boxes.boxes.size(), 2);

        QVERIFY(!CanWriteFile(QString()));
        QVERIFY(CanWriteFile(dir.filePath(QStringLiteral("new.txt"))));
    }

    void cancelKeepsTheNameAndTheFolder()
    {
        // The current folder belongs to the whole process, so a change left behind by the dialog
        // would alter how relative names resolve elsewhere.
        const QString before = QDir::currentPath();
        ScriptedFileDialog dialog;
        dialog.wanderTo = dir.path();
        QString name = QStringLiteral("kept");
        QVERIFY(!ExecuteFileDialog(
            QStringLiteral("Open"), name, QStringLiteral("*.qvr"), false, dir.path()));
        QCOMPARE(name, QStringLiteral("kept"));
        QCOMPARE(QDir::currentPath(), before);
        QCOMPARE(dialog.requests.first().InitialFolder, dir.path());

        // event.qvr is never created here, so opening succeeds without a check that the file
        // exists. The current folder must stay put after acceptance as well.
        dialog.answers = {dir.filePath(QStringLiteral("event.qvr"))};
        QVERIFY(ExecuteFileDialog(
            QStringLiteral("Open"), name, QStringLiteral("*.qvr"), false, QString()));
        QCOMPARE(QDir::currentPath(), before);
    }

    void chooseFileReplacesTheFilterByTheName()
    {
        ScriptedFileDialog dialog;
        dialog.answers = {dir.filePath(QStringLiteral("map"))};
        QString text = QStringLiteral("Bitmap file |*.BMP");
        QVERIFY(ChooseFileIn(QStringLiteral("Open map template"), text, dir.path(), false));
        // The extension is added in the filter's own letter case.
        QCOMPARE(text, dir.filePath(QStringLiteral("map.BMP")));
        // At the call the text holds a filter, so it must not be offered as a file name.
        QCOMPARE(dialog.requests.first().FileName, QString());
        QCOMPARE(dialog.requests.first().Title, QStringLiteral("Open map template"));
        QCOMPARE(dialog.requests.first().NameFilters, QStringList {"Bitmap file (*.BMP *.bmp)"});

        dialog.answers.clear();
        text = QStringLiteral("Reports|*.QER");
        QVERIFY(!ChooseOpenFile(QStringLiteral("Select report"), text));
        // Unlike ExecuteFileDialog, which keeps the name on cancel, this clears the text. The
        // filter is lost either way, so a caller has to set it again before each call.
        QCOMPARE(text, QString());
        QVERIFY(dialog.requests.last().InitialFolder.isEmpty());
        QVERIFY(!dialog.requests.last().Save);
    }
};

QTEST_GUILESS_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
