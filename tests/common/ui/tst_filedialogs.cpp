/*
 * Drives the program's save dialog as a user would and checks the name it gives back, the filters
 * and folder it shows, and the questions asked on the way. The tests go through choose, which
 * blocks in the modal dialog while a timer types the name and presses Return. What the timer saw
 * stays in filtersSeen and folderSeen, so these describe the latest call.
 */
#include "common/FileDialog.h"
#include "common/SubLan.h"
#include "common/ui/FileDialogs.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

class TestFileDialogs : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QStringList filtersSeen;
    QString folderSeen;

    // Runs the program's dialog and types `typed` into the real dialog's name field.
    bool choose(const QString &filter, bool save, const QString &folder, const QString &typed,
        QString &name)
    {
        // ExecuteFileDialog returns only once the dialog has closed, so the answer must come from
        // a timer that fires in the dialog's own event loop.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (dlg == nullptr || !dlg->isVisible()) return;
            // Stopped before the key press, so no later tick types into the dialog again while
            // Return is handled.
            poll.stop();
            filtersSeen = dlg->nameFilters();
            folderSeen = dlg->directory().absolutePath();
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit != nullptr);
            edit->setText(typed);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        poll.start();
        return ExecuteFileDialog(QStringLiteral("Export"), name, filter, save, folder);
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallFileDialogs();
        ResetLangTable();
    }

    // The dialog itself adds the extension to a typed name, also in a folder with a dot.
    void typedNameGetsTheExtension()
    {
        const QString folder = dir.filePath(QStringLiteral("season.2024"));
        QVERIFY(QDir().mkpath(folder));
        ScriptedDialogs boxes;
        QString name;
        QVERIFY(choose(QStringLiteral("Text files |*.txt|All files|*.*"), true, folder,
            QStringLiteral("list"), name));
        // With an all-files filter beside the text one, "list" comes back as typed; the single csv
        // filter below turns it into "list.csv".
        QCOMPARE(name, folder + QStringLiteral("/list"));
        QCOMPARE(filtersSeen, QStringList({"Text files (*.txt *.TXT)", "All files (*)"}));
        QCOMPARE(folderSeen, folder);

        QVERIFY(
            choose(QStringLiteral("Results |*.csv"), true, folder, QStringLiteral("list"), name));
        QCOMPARE(name, folder + QStringLiteral("/list.csv"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The overwrite question comes once, from the program.
    void overwriteAskedOnce()
    {
        // The disk holds results.csv but only "results" is typed, so the question depends on the
        // extension being added before the check for an existing file.
        QFile existing(dir.filePath(QStringLiteral("results.csv")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        ScriptedDialogs boxes;
        boxes.answers = {mrNo};
        QString name;
        QVERIFY(!choose(
            QStringLiteral("Results |*.csv"), true, dir.path(), QStringLiteral("results"), name));
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes.first().message.contains(existing.fileName()));
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
