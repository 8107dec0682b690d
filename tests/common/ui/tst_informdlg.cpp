/*
 * Checks the notice that a user can silence: its texts, its layout, and that ticking its box is
 * stored under the notice's key and keeps it from appearing again. The helper show runs the real
 * modal notice and answers it from a timer, returning one entry for each window it met. Settings
 * folder, language and message boxes are global state, so init sets them up before each test and
 * cleanup resets them.
 */
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/ui/InformDlg.h"
#include "common/ui/MessageBoxes.h"
#include "platform/Folders.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QTextBlock>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include <memory>

class TestInformDlg : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> root;

    // What one notice displayed, copied while it was open because the window cannot be read after
    // ShowInformDlg returns.
    struct Seen
    {
        QString title;
        QString message;
        QString checkText;
        QString okText;
        bool centred = false;
    };

    // Shows the notice as the program does and answers the window when one appears.
    QList<Seen> show(const QString &message, const QString &key, bool tick)
    {
        // Stays empty when ShowInformDlg returns without opening a window, which is how a silenced
        // notice is recognised.
        QList<Seen> seen;
        QTimer poll;
        poll.setInterval(10);
        // Left running after an answer, so a second notice in the same call would be answered and
        // counted too.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dlg = qobject_cast<TFInformDlg *>(QApplication::activeModalWidget());
            if (dlg == nullptr || !dlg->isVisible()) return;
            Seen s;
            s.title = dlg->windowTitle();
            s.message = dlg->Memo()->toPlainText();
            s.checkText = dlg->CheckBox()->text();
            auto *box = dlg->findChild<QDialogButtonBox *>();
            s.okText = box->button(QDialogButtonBox::Ok)->text();
            s.centred = dlg->Memo()->document()->firstBlock().blockFormat().alignment()
                == Qt::AlignHCenter;
            seen.append(s);
            // On the box itself: the rest of its row does not take clicks.
            if (tick)
                QTest::mouseClick(
                    dlg->CheckBox(), Qt::LeftButton, {}, QPoint(6, dlg->CheckBox()->height() / 2));
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        poll.start();
        ShowInformDlg(message, key);
        poll.stop();
        return seen;
    }

private Q_SLOTS:
    void init()
    {
        // A new folder for each test keeps a notice silenced in one from being silent in the next.
        root = std::make_unique<QTemporaryDir>();
        SettingsFolder = root->filePath(QStringLiteral("settings"));
        ProgramFolder = root->filePath(QStringLiteral("program"));
        QDir().mkpath(SettingsFolder);
        InstallMessageBoxes();
        // Set before the table is loaded; the tests expect English texts with 2 and Czech ones
        // with 1.
        LanguageIndex = 2;
        LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
    }
    void cleanup()
    {
        SetDialogUi(nullptr);
        ResetLangTable();
        SettingsFolder.clear();
        ProgramFolder.clear();
        // Last, once the global paths no longer point into the folder that this deletes.
        root.reset();
    }

    void silencedNoticeIsNotShownAgain()
    {
        const QString text
            = QStringLiteral("SI controls with code higher than 255 require version 5");
        QList<Seen> seen = show(text, QStringLiteral("SIControl256"), false);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().title, QStringLiteral("Notice"));
        QCOMPARE(seen.first().message, text);
        QCOMPARE(seen.first().checkText, QStringLiteral("Do not show next time"));
        QCOMPARE(seen.first().okText, QStringLiteral("OK"));
        QVERIFY(seen.first().centred);
        // Closing without the tick must not silence the notice. The default passed is 0, so this
        // holds whether the key is missing or stored as 0.
        QCOMPARE(ReadAppIniInteger(
                     QStringLiteral("InformationDialogs"), QStringLiteral("SIControl256"), 0),
            0);

        // Closed with the box ticked: stored, and never shown again.
        QCOMPARE(show(text, QStringLiteral("SIControl256"), true).size(), 1);
        QCOMPARE(ReadAppIniInteger(
                     QStringLiteral("InformationDialogs"), QStringLiteral("SIControl256"), 0),
            1);
        // The key decides, not the text: the same message under another key, just below, still
        // opens a window.
        QCOMPARE(show(text, QStringLiteral("SIControl256"), false).size(), 0);
        // Another notice is still shown.
        QCOMPARE(show(text, QStringLiteral("SICard1000000"), false).size(), 1);
    }

    void czechTexts()
    {
        // init has already loaded the table for index 2, so it is loaded again after the change.
        LanguageIndex = 1;
        LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        // Built directly and never shown, so no timer is needed to close it; its box starts
        // unticked.
        TFInformDlg dlg(QStringLiteral("x"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Upozornění"));
        QCOMPARE(dlg.CheckBox()->text(), QStringLiteral("Příště neozbrazovat"));
        QVERIFY(!dlg.DontShowAgain());
    }
};

QTEST_MAIN(TestInformDlg)
#include "tst_informdlg.moc"
