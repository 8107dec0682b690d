// The web export dialog: its check boxes as the export takes them, "Animace" switching the
// player's options, and Export on the list event writing the folder and opening its index
// page only when the user asks.

#include "analysis/WebAnimation.h"
#include "analysis/ui/AnalWWW.h"
#include "common/SubLan.h"
#include "common/SubWin.h"
#include "platform/Folders.h"
#include "support/ListEvent.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

class TestAnalWWW : public QObject
{
    Q_OBJECT
    ListEvent event;
    QTemporaryDir out;

private Q_SLOTS:
    void init()
    {
        LanguageIndex = 2;
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
    }
    void cleanup()
    {
        SetShellHandler(nullptr);
        event.store.close();
        ProgramFolder.clear();
    }

    void optionsFollowTheBoxes()
    {
        TFAnalWWW dialog;
        QVERIFY(dialog.chbHours->isHidden());
        TWebExportOptions o = dialog.Options();
        QVERIFY(o.Animation && o.Player.ShowConnections && o.LossMinutes);
        QVERIFY(!o.Player.MoveLegs && !o.Player.ShowLegend && !o.Player.WinnerRoute);
        QVERIFY(!o.LossPercent && !o.Flags && !o.Photos && !o.Player.Hours);
        // "Orientační běh" on is the header's "not orienteering" 0.
        QVERIFY(!o.Player.NotOrienteering);
        dialog.chbOrienteering->setChecked(false);
        dialog.edEventId->setText(QStringLiteral("E1"));
        dialog.edEventSecCode->setText(QStringLiteral("abc"));
        o = dialog.Options();
        QVERIFY(o.Player.NotOrienteering);
        QCOMPARE(o.Player.EventId, QStringLiteral("E1"));
        QCOMPARE(o.Player.SecurityCode, QStringLiteral("abc"));

        dialog.chbApplet->click();
        for (QCheckBox *box : {dialog.chbConnections, dialog.chbMovemap, dialog.chbLegend,
                 dialog.chbOrienteering, dialog.chbOneRoute})
            QVERIFY(!box->isEnabled());
        QVERIFY(dialog.chbFlags->isEnabled());
        dialog.chbApplet->click();
        QVERIFY(dialog.chbOneRoute->isEnabled());
    }

    // No to "Show pages?" opens nothing; Yes opens the folder's index page.
    void exportOffersThePages()
    {
        QVERIFY(out.isValid());
        QVERIFY(event.build(StoreMode::OwnFiles));
        QStringList opened;
        SetShellHandler([&opened](const QString &program, const QStringList &arguments) {
            opened << program + QLatin1Char('|') + arguments.join(QLatin1Char(','));
            return true;
        });
        ScriptedDialogs dialogs;
        dialogs.answers = {mrNo, mrYes};
        ScriptedFileDialog files;
        files.folderAnswers = {out.path(), out.path()};
        TFAnalWWW dialog;
        // The export lets events through; a click meanwhile must not start a second one.
        bool enabledWhileExporting = true;
        QTimer::singleShot(
            0, &dialog, [&] { enabledWhileExporting = dialog.btExport->isEnabled(); });
        dialog.btExport->click();
        QVERIFY(!enabledWhileExporting);
        QVERIFY(dialog.btExport->isEnabled());
        QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("Kinovex.dat"))));
        QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("H21.htm"))));
        QVERIFY(opened.isEmpty());
        dialog.btExport->click();
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.at(1).message, QStringLiteral("Show pages?"));
        QCOMPARE(
            opened, QStringList({QLatin1Char('|') + out.filePath(QStringLiteral("index.htm"))}));
    }

    // No browser takes the page: a box says so and names the page to open by hand.
    void pagesNoBrowserTookAreNamed()
    {
        QVERIFY(out.isValid());
        QVERIFY(event.build(StoreMode::OwnFiles));
        SetShellHandler([](const QString &, const QStringList &) { return false; });
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes, mrOk};
        ScriptedFileDialog files;
        files.folderAnswers = {out.path()};
        TFAnalWWW dialog;
        dialog.btExport->click();
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.at(1).type, mtError);
        QCOMPARE(dialogs.boxes.at(1).message,
            QStringLiteral("The pages cannot be shown, no web browser could be started. Open the "
                           "file %1 in a browser.")
                .arg(out.filePath(QStringLiteral("index.htm"))));
    }
};

QTEST_MAIN(TestAnalWWW)
#include "tst_analwww.moc"
