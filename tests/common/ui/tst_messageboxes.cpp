#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/MessageBoxes.h"
#include "platform/Folders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>
#include <functional>

namespace {

// Runs `action` on the next modal window as soon as it shows.
void whenModal(const std::function<void(QWidget *)> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text) return b;
    }
    return nullptr;
}

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ResetLangTable();
        InstallMessageBoxes();
    }
    void cleanupTestCase() { SetDialogUi(nullptr); }

    void buttonsAnswer_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press"); // a standard button, or 0 for the "All" button
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(mbYesNoCancel) << int(QMessageBox::Yes) << int(mrYes);
        QTest::newRow("No") << int(mbYesNoCancel) << int(QMessageBox::No) << int(mrNo);
        QTest::newRow("Cancel") << int(mbYesNoCancel) << int(QMessageBox::Cancel) << int(mrCancel);
        QTest::newRow("OK") << int(mbOKCancel) << int(QMessageBox::Ok) << int(mrOk);
        QTest::newRow("Abort") << int(mbAbortRetryIgnore) << int(QMessageBox::Abort)
                               << int(mrAbort);
        QTest::newRow("Retry") << int(mbAbortRetryIgnore) << int(QMessageBox::Retry)
                               << int(mrRetry);
        QTest::newRow("Ignore") << int(mbAbortRetryIgnore) << int(QMessageBox::Ignore)
                                << int(mrIgnore);
        QTest::newRow("No to all")
            << int(mbNo | mbNoToAll) << int(QMessageBox::NoToAll) << int(mrNoToAll);
        QTest::newRow("Yes to all")
            << int(mbYes | mbYesToAll) << int(QMessageBox::YesToAll) << int(mrYesToAll);
        QTest::newRow("All") << int(mbAll | mbCancel) << 0 << int(mrAll);
        QTest::newRow("Close") << int(mbClose) << int(QMessageBox::Close) << int(mrCancel);
    }
    void buttonsAnswer()
    {
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, answer);
        int shownButtons = 0;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            shownButtons = int(box->buttons().size());
            QAbstractButton *b = press == 0 ? buttonWithText(box, QStringLiteral("All"))
                                            : box->button(QMessageBox::StandardButton(press));
            QVERIFY(b);
            b->click();
        });
        QCOMPARE(int(MyMessageDlg(QString(), QStringLiteral("Question"), mtConfirmation,
                     TMsgDlgButtons(buttons), 0)),
            answer);
        QCOMPARE(shownButtons, qPopulationCount(quint32(buttons)));
    }

    void titleTextAndIcon()
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(MyMessageDlg(QStringLiteral("Secret caption"), QStringLiteral("Disk full"),
                     mtError, mbOK, 0),
            mrOk);
        QCOMPARE(title, QStringLiteral("Error"));
        QCOMPARE(text, QStringLiteral("Disk full"));
        QCOMPARE(icon, QMessageBox::Critical);
    }

    void closedWithoutButtonIsCancel()
    {
        whenModal([](QWidget *w) { qobject_cast<QMessageBox *>(w)->reject(); });
        QCOMPARE(
            MyMessageDlg(QString(), QStringLiteral("?"), mtConfirmation, mbYesNo, 0), mrCancel);
    }

    // The Help button opens the page of the box's topic and leaves the question open.
    void helpOpensTheTopicAndKeepsTheQuestionOpen()
    {
        QTemporaryDir program;
        QVERIFY(program.isValid());
        ProgramFolder = program.path();
        const QString page
            = program.filePath(QStringLiteral("help/html-en/Dialog_Competitors.htm"));
        QVERIFY(QDir().mkpath(QFileInfo(page).path()));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        HelpFilePath = program.filePath(QStringLiteral("trkn-en.chm"));
        QStringList opened;
        SetHelpBrowser([&](const QString &fileName) {
            opened.append(fileName);
            return true;
        });
        int shown = 0;
        whenModal([&](QWidget *w) {
            ++shown;
            qobject_cast<QMessageBox *>(w)->button(QMessageBox::Help)->click();
            whenModal([&](QWidget *again) {
                ++shown;
                qobject_cast<QMessageBox *>(again)->button(QMessageBox::Ok)->click();
            });
        });
        QCOMPARE(
            MyMessageDlg(QString(), QStringLiteral("With help"), mtInformation, mbOK | mbHelp, 501),
            mrOk);
        QCOMPARE(shown, 2);
        QCOMPARE(opened, QStringList {page});
        SetHelpBrowser(nullptr);
        ProgramFolder.clear();
        HelpFilePath.clear();
    }

    void inputQuery()
    {
        QString title;
        QString label;
        QString preset;
        whenModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            label = dialog->labelText();
            preset = dialog->textValue();
            dialog->setTextValue(QStringLiteral("4"));
            dialog->accept();
        });
        QString value = QStringLiteral("2");
        QVERIFY(MyInputQuery(QStringLiteral("Class H21"), QStringLiteral("Number of legs"), value));
        QCOMPARE(value, QStringLiteral("4"));
        QCOMPARE(title, QStringLiteral("Class H21"));
        QCOMPARE(label, QStringLiteral("Number of legs"));
        QCOMPARE(preset, QStringLiteral("2"));

        whenModal([](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            dialog->setTextValue(QStringLiteral("9"));
            dialog->reject();
        });
        QVERIFY(!MyInputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
        QCOMPARE(value, QStringLiteral("4"));
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
