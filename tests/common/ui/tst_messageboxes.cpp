/*
 * Checks the message, input, file, printer, colour and font dialogs through the plain functions
 * the program calls, such as MyMessageDlg and MyInputQuery. Those functions block until the dialog
 * is answered, so a test first hands whenModal an action and then makes the call: a timer fires
 * inside the dialog's own event loop, and the action inspects the window and answers it. What the
 * action saw is kept in local variables and compared after the call returns, when the dialog is
 * gone. initTestCase() installs the Qt dialogs behind those functions once for all tests, and
 * tests that change other globals, such as the text table or the help paths, set them back
 * themselves.
 */
#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/KBXForms.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/SystemDialogs.h"
#include "platform/Folders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <functional>
#include <utility>

namespace {

// Runs `action` on the next modal window as soon as it shows.
void whenModal(const std::function<void(QWidget *)> &action)
{
    // Has no parent and deletes itself once it has run its action. It must be started before the
    // blocking call, since nothing after that call runs until the dialog closes.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // The action is captured by value because whenModal returns long before the timer fires.
    // Whatever the action itself refers to must live until the dialog has been answered.
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget *modal = QApplication::activeModalWidget();
        // No modal window is up yet, so the timer tries again at its next tick, 5 ms later.
        if (modal == nullptr || !modal->isVisible()) return;
        // Stopped before the action runs: several actions wait with QTest::qWait, which handles
        // events, and a running timer would start the same action a second time.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// Finds a button by its caption without the & that marks its Alt letter, so "&All" matches "All".
// Needed for the "All" button, which has no QMessageBox standard button to ask for. Gives null
// when no caption matches.
QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (QString(b->text()).remove(QLatin1Char('&')) == text) return b;
    }
    return nullptr;
}

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. Until the two Install calls have been made, the dialog functions
    // have no Qt windows behind them for whenModal to find.
    void initTestCase()
    {
        ResetLangTable();
        InstallMessageBoxes();
        InstallFileDialogs();
    }
    void cleanupTestCase()
    {
        // Takes the Qt dialogs out again, undoing both Install calls.
        SetDialogUi(nullptr);
        SetFileDialogUi(nullptr);
    }

    // Each row names the set of buttons to show, the one to press and the result expected. The
    // first and last numbers are the program's own values, while the middle one is Qt's.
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
        // The Close button gives mrCancel, the same answer as a box closed without pressing a
        // button.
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
            // 0 stands for "All", which is looked up by its caption; the other rows ask the box
            // for the standard button directly.
            QAbstractButton *b = press == 0 ? buttonWithText(box, QStringLiteral("All"))
                                            : box->button(QMessageBox::StandardButton(press));
            QVERIFY(b);
            b->click();
        });
        QCOMPARE(int(MyMessageDlg(QString(), QStringLiteral("Question"), mtConfirmation,
                     TMsgDlgButtons(buttons), 0)),
            answer);
        // The set has one bit for each button, so its number of set bits is the number of buttons
        // the box must show: three for mbYesNoCancel. This catches a button that was added or left
        // out even when the pressed one works.
        QCOMPARE(shownButtons, qPopulationCount(quint32(buttons)));
    }

    // The program's language names the buttons of its questions, not the platform's: a Czech
    // question with English buttons reads as two programs.
    void buttonCaptionsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("captions"); // in the order of the set's bits
        // Each caption keeps a letter of its own for Alt.
        QTest::newRow("Czech question") << 1 << int(mbYesNoCancel | mbHelp)
                                        << QStringList {"&Ano", "&Ne", "&Storno", "N&ápověda"};
        QTest::newRow("Czech report") << 1 << int(mbOK) << QStringList {"&OK"};
        QTest::newRow("Czech, the rarer ones")
            << 1 << int(mbAbortRetryIgnore | mbNoToAll | mbYesToAll | mbClose)
            << QStringList {
                   "&Přerušit", "&Opakovat", "&Ignorovat", "&Ne všem", "&Ano všem", "&Zavřít"};
        QTest::newRow("English question")
            << 2 << int(mbYesNoCancel | mbHelp) << QStringList {"&Yes", "&No", "&Cancel", "&Help"};
        // "&No" has already taken the letter N, so "No to all" moves on to its second letter. In
        // the row of rarer buttons there is no plain "No", and there it is written "&No to all".
        QTest::newRow("English, no and no to all")
            << 2 << int(mbNo | mbNoToAll) << QStringList {"&No", "N&o to all"};
        QTest::newRow("English, the rarer ones")
            << 2 << int(mbAbortRetryIgnore | mbNoToAll | mbYesToAll | mbClose)
            << QStringList {"&Abort", "&Retry", "&Ignore", "&No to all", "&Yes to all", "&Close"};
    }
    // Shows a message box and then an input box in the row's language, collects their captions,
    // and compares everything at the end, after the table has been reset.
    void buttonCaptionsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(int, buttons);
        QFETCH(QStringList, captions);
        LanguageIndex = uint16_t(language);
        LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        // Pairs each bit of the program's set with Qt's button. The loop below walks this list and
        // skips the bits not asked for, so the order here fixes the order of the captions in the
        // data rows.
        static constexpr std::pair<TMsgDlgBtn, QMessageBox::StandardButton> kinds[]
            = {{mbYes, QMessageBox::Yes}, {mbNo, QMessageBox::No}, {mbOK, QMessageBox::Ok},
                {mbCancel, QMessageBox::Cancel}, {mbAbort, QMessageBox::Abort},
                {mbRetry, QMessageBox::Retry}, {mbIgnore, QMessageBox::Ignore},
                {mbNoToAll, QMessageBox::NoToAll}, {mbYesToAll, QMessageBox::YesToAll},
                {mbHelp, QMessageBox::Help}, {mbClose, QMessageBox::Close}};
        QStringList shown;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            for (const auto &[bit, kind] : kinds) {
                if (!(buttons & bit)) continue;
                QAbstractButton *b = box->button(kind);
                // A button that is absent is noted as "(none)", which keeps the later captions in
                // their places and shows in the failure message which one was lacking.
                shown << (b != nullptr ? b->text() : QStringLiteral("(none)"));
            }
            // Closes the box without pressing any of its buttons. The answer does not matter here
            // and is not looked at.
            box->reject();
        });
        MyMessageDlg(
            QString(), QStringLiteral("Otázka"), mtConfirmation, TMsgDlgButtons(buttons), 0);

        QString ok;
        QString cancel;
        // The input box is checked as well, since its OK and Cancel have to follow the same
        // language as the buttons of a question.
        whenModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            ok = dialog->okButtonText();
            cancel = dialog->cancelButtonText();
            dialog->reject();
        });
        QString value;
        MyInputQuery(QStringLiteral("c"), QStringLiteral("p"), value);
        // Done before the comparisons, because a failing QCOMPARE leaves the function at once and
        // would keep the table loaded for the tests that follow.
        ResetLangTable();

        QCOMPARE(shown, captions);
        QCOMPARE(ok, QStringLiteral("OK"));
        QCOMPARE(cancel, language == 1 ? QStringLiteral("Storno") : QStringLiteral("Cancel"));
    }

    // The kind of message decides title and icon: mtError gives "Error" and the critical icon.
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
        // The caption passed in must not appear. The title read from the box is "Error", not
        // "Secret caption".
        QCOMPARE(MyMessageDlg(QStringLiteral("Secret caption"), QStringLiteral("Disk full"),
                     mtError, mbOK, 0),
            mrOk);
        QCOMPARE(title, QStringLiteral("Error"));
        QCOMPARE(text, QStringLiteral("Disk full"));
        QCOMPARE(icon, QMessageBox::Critical);
    }

    // A box of a short message is still wider than its title, which the frame would cut.
    void aShortMessageLeavesRoomForTheTitle()
    {
        int width = 0;
        int titleWidth = 0;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            width = box->width();
            // Measured inside the action, since the box and its font are gone once MyMessageDlg
            // returns.
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(MyMessageDlg(QString(), QStringLiteral("6 tests"), mtInformation, mbOK, 0), mrOk);
        // Asks for more than 100 pixels beyond the title's text, and prints both numbers when the
        // check fails.
        QVERIFY2(width > titleWidth + 100,
            qPrintable(QStringLiteral("%1 / %2").arg(width).arg(titleWidth)));
    }

    // An input box is wide enough for its whole title and its whole prompt, however short the
    // other is.
    void anInputBoxShowsItsWholeTitleAndPrompt_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("short prompt")
            << QStringLiteral("Enter new course") << QStringLiteral("Name");
        // With no prompt at all, nothing but the title can make the box wide enough.
        QTest::newRow("no prompt")
            << QStringLiteral("Enter application server IP address") << QString();
        // The opposite case: the title is short, and the long prompt has to set the width.
        QTest::newRow("long prompt") << QStringLiteral("Class H21")
                                     << QStringLiteral("Number of legs of the relay in this class, "
                                                       "from one to ten legs");
    }
    void anInputBoxShowsItsWholeTitleAndPrompt()
    {
        QFETCH(QString, caption);
        QFETCH(QString, prompt);
        int width = 0;
        int titleWidth = 0;
        int promptWidth = 0;
        whenModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            width = dialog->width();
            // The title is measured in bold, which is usually the wider face, so that a frame with
            // a bold title still has room. The prompt is measured in the dialog's own font.
            QFont bold = dialog->font();
            bold.setBold(true);
            titleWidth = QFontMetrics(bold).horizontalAdvance(dialog->windowTitle());
            promptWidth = dialog->fontMetrics().horizontalAdvance(dialog->labelText());
            dialog->reject();
        });
        QString value;
        MyInputQuery(caption, prompt, value);
        QVERIFY2(width > titleWidth + 100,
            qPrintable(QStringLiteral("%1 / %2").arg(width).arg(titleWidth)));
        QVERIFY2(
            width > promptWidth, qPrintable(QStringLiteral("%1 / %2").arg(width).arg(promptWidth)));
    }

    void closedWithoutButtonIsCancel()
    {
        // reject() is what Escape does in a dialog. The set has only Yes and No, and the answer is
        // still mrCancel, so callers must expect a result that none of the buttons they asked for
        // would give.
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
        // The page that topic 501, passed to MyMessageDlg below, has to lead to.
        const QString page
            = program.filePath(QStringLiteral("help/html-en/Dialog_Competitors.htm"));
        QVERIFY(QDir().mkpath(QFileInfo(page).path()));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The page is left empty. The help browser is replaced below, so nothing reads its
        // contents.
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
            // Set up after Help has been clicked, so it can run only if a message box is open at
            // that point. Its OK then gives the mrOk expected below, and shown reaches 2.
            whenModal([&](QWidget *again) {
                ++shown;
                qobject_cast<QMessageBox *>(again)->button(QMessageBox::Ok)->click();
            });
        });
        QCOMPARE(
            MyMessageDlg(QString(), QStringLiteral("With help"), mtInformation, mbOK | mbHelp, 501),
            mrOk);
        QCOMPARE(shown, 2);
        // Exactly one page was opened, and OK did not open another.
        QCOMPARE(opened, QStringList {page});
        // The handler refers to the local list, and both paths point into a temporary folder that
        // is deleted when the test ends. This class has no cleanup() between tests, so they are
        // put back here.
        SetHelpBrowser(nullptr);
        ProgramFolder.clear();
        HelpFilePath.clear();
    }

    // A question that pops up while the user types a name takes none of the keys already on
    // their way, and later only Enter, Escape or Alt with a button's letter answer it.
    void typedKeysDoNotAnswerAQuestion()
    {
        // Follows one question through its first moments: keys already queued, then a plain
        // letter, then the same letter with Alt. The answer mrNo shows that Alt+N decided it,
        // because the queued Enter would have given mrYes, the default.
        bool openAfterQueuedKeys = false;
        bool openAfterPlainLetter = false;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // Keys go to the widget with the focus, as they would from a keyboard, or to the box
            // itself when nothing inside it has the focus.
            QWidget *target = box->focusWidget() != nullptr ? box->focusWidget() : box;
            for (const auto &[key, text] : {std::pair {Qt::Key_N, QStringLiteral("n")},
                     std::pair {Qt::Key_Return, QStringLiteral("\r")}}) {
                // Posted and not sent, so the keys wait in the queue and arrive when the box next
                // handles events. keyClick would deliver them at once and test something else. The
                // queue takes over the event and deletes it.
                QApplication::postEvent(
                    target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
                QApplication::postEvent(
                    target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
            }
            QTest::qWait(50);
            openAfterQueuedKeys = box->isVisible();
            // Gives the box time to settle, so that the plain N that follows is tested as a key
            // typed later and not as one of those typed while the box was opening.
            QTest::qWait(400);
            QTest::keyClick(target, Qt::Key_N);
            QTest::qWait(20);
            openAfterPlainLetter = box->isVisible();
            QTest::keyClick(target, Qt::Key_N, Qt::AltModifier);
        });
        QCOMPARE(MyMessageDlg(QString(), QStringLiteral("Change class for 2 stage too?"),
                     mtConfirmation, mbYesNo, 0),
            mrNo);
        QVERIFY(openAfterQueuedKeys);
        QVERIFY(openAfterPlainLetter);

        // Once the box has settled, Enter takes its default answer.
        whenModal([](QWidget *w) {
            QTest::qWait(400);
            auto *box = qobject_cast<QMessageBox *>(w);
            QTest::keyClick(
                box->focusWidget() != nullptr ? box->focusWidget() : box, Qt::Key_Return);
        });
        // The same Enter that was ignored while the box was opening now takes Yes.
        QCOMPARE(MyMessageDlg(QString(), QStringLiteral("?"), mtConfirmation, mbYesNo, 0), mrYes);
    }

    // The user tabs out of the class, the question pops up, and they type on (nat. code, Tab,
    // name) before they see it: once it is answered, what they typed is in the fields it was
    // meant for.
    void textTypedOnWhileAQuestionOpensIsKept()
    {
        // A form of three edits. Tab goes through them in the order they are created: class, code,
        // name.
        QWidget form;
        auto *classEdit = new QLineEdit(&form);
        auto *codeEdit = new QLineEdit(&form);
        auto *nameEdit = new QLineEdit(&form);
        codeEdit->move(0, 30);
        nameEdit->move(0, 60);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        classEdit->setFocus();
        TModalResult answer = mrNone;
        // Enter in the class edit stands for leaving the field. The focus moves to the code edit
        // before the question opens, as it would with Tab, and this is how the typed text can
        // later find the field it was meant for.
        connect(classEdit, &QLineEdit::returnPressed, this, [&] {
            codeEdit->setFocus();
            answer = MyMessageDlg(QString(), QStringLiteral("Change class for 2 stage too?"),
                mtConfirmation, mbYesNo, 0);
        });
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QWidget *target = box->focusWidget() != nullptr ? box->focusWidget() : box;
            // Typed while the box opens, and typed on after it has settled.
            QTest::keyClicks(target, QStringLiteral("8751"));
            QTest::qWait(400);
            // The Tab is kept together with the letters: it has to be repeated in the form to take
            // the focus from the code edit to the name edit before "Novak" arrives.
            QTest::keyClick(target, Qt::Key_Tab);
            QTest::keyClicks(target, QStringLiteral("Novak"));
            // Neither the digits, the Tab nor the letters have answered the question.
            QVERIFY(box->isVisible());
            // Alt with the letter of Yes is a real answer, so it closes the box and is not kept as
            // typed text.
            QTest::keyClick(target, Qt::Key_Y, Qt::AltModifier);
        });
        QTest::keyClick(classEdit, Qt::Key_Return);
        QCOMPARE(answer, mrYes);
        // Waits for the text, since the kept keys may reach the form only after the question has
        // returned. The name is typed last, so once it is there the code must be complete too.
        QTRY_COMPARE(nameEdit->text(), QStringLiteral("Novak"));
        QCOMPARE(codeEdit->text(), QStringLiteral("8751"));
        // Nothing may go back into the field from which the question was raised.
        QCOMPARE(classEdit->text(), QString());
    }

    // A box shown from a stay-on-top window (the print dialog) is that window's child, stays on
    // top as well and is the active window, not hidden behind it.
    void aBoxOfAStayOnTopWindowComesInFront()
    {
        // Runs the same check twice, with a message box and with an input box, because each has to
        // find its owner.
        QDialog print;
        print.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        print.show();
        print.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&print));
        QWidget *parent = nullptr;
        bool onTop = false;
        bool active = false;
        whenModal([&](QWidget *w) {
            parent = w->parentWidget();
            onTop = w->windowFlags() & Qt::WindowStaysOnTopHint;
            // Waits inside the action, since a new window may take a moment to become the active
            // one and can no longer be asked once it is answered.
            active = QTest::qWaitForWindowActive(w);
            qobject_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(
            MyMessageDlg(QString(), QStringLiteral("Export has finished"), mtInformation, mbOK, 0),
            mrOk);
        QCOMPARE(parent, &print);
        QVERIFY(onTop);
        QVERIFY(active);

        // Makes the print window active again after the box has closed, so that the input box
        // starts from the same situation.
        print.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&print));
        whenModal([&](QWidget *w) {
            parent = w->parentWidget();
            onTop = w->windowFlags() & Qt::WindowStaysOnTopHint;
            qobject_cast<QInputDialog *>(w)->reject();
        });
        QString value;
        QVERIFY(!MyInputQuery(QStringLiteral("Find text"), QStringLiteral("Text"), value));
        QCOMPARE(parent, &print);
        QVERIFY(onTop);
    }

    // The main window is in use (its menu opened the command) while a window that stays on top
    // is shown: the classes editor, the print selection dialog, the live results. Boxes, input
    // boxes, file and folder dialogs, the printer, page, colour and font dialogs and modal forms
    // all open in front of that window.
    void dialogsOpenAboveAShownStayOnTopWindow_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("boxOfItsDialog");
        QTest::newRow("editor window") << int(Qt::Window | Qt::WindowStaysOnTopHint) << false;
        QTest::newRow("tool window") << int(Qt::Tool | Qt::WindowStaysOnTopHint) << false;
        QTest::newRow("dialog") << int(Qt::Dialog | Qt::WindowStaysOnTopHint) << false;
        QTest::newRow("dialog of a stay-on-top window")
            << int(Qt::Window | Qt::WindowStaysOnTopHint) << true;
    }
    // Opens each kind of dialog while the main window is active and a stay-on-top window is shown.
    // The dialog must belong to the topmost of those windows and stay on top itself; otherwise it
    // would open behind and block the program unseen.
    void dialogsOpenAboveAShownStayOnTopWindow()
    {
        QFETCH(int, flags);
        QFETCH(bool, boxOfItsDialog);
        QWidget main;
        main.resize(400, 300);
        main.show();
        QWidget onTop(&main, Qt::WindowFlags(flags));
        onTop.resize(200, 150);
        onTop.show();
        // A plain dialog of the stay-on-top window, shown after it, lies above it.
        QDialog ownDialog(&onTop);
        // The window that must own each dialog: the stay-on-top window or, in the last row, the
        // dialog that lies above it.
        QWidget *expected = &onTop;
        if (boxOfItsDialog) {
            ownDialog.show();
            expected = &ownDialog;
        }
        // Was on top once but is hidden again. It must not be chosen as the owner, since a dialog
        // belongs above windows the user can see.
        QWidget closedOnTop(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        closedOnTop.show();
        closedOnTop.hide();
        // The main window is the active one on purpose, so choosing the active window as owner
        // would fail the checks below.
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));

        QWidget *parent = nullptr;
        bool aboveOnTop = false;
        // Serves all the dialogs: it notes the owner and the flag, then cancels. The cast to
        // QDialog works for each of them, as they all derive from it.
        auto take = [&](QWidget *w) {
            parent = w->parentWidget();
            aboveOnTop = w->windowFlags() & Qt::WindowStaysOnTopHint;
            qobject_cast<QDialog *>(w)->reject();
        };
        // These variables receive the dialogs' results. Each dialog is cancelled, so the values
        // matter only as a starting point.
        QString text;
        QString folder = QDir::tempPath();
        int from = 1;
        int to = 3;
        QColor colour(Qt::red);
        QFont font;
        // Pairs a name with the call that opens the dialog. The name appears in the failure
        // message, as all of them run through one loop.
        const std::pair<const char *, std::function<void()>> dialogs[] = {
            {"box",
                [] {
                    MyMessageDlg(
                        QString(), QStringLiteral("Export has finished"), mtInformation, mbOK, 0);
                }},
            {"input box",
                [&] {
                    MyInputQuery(
                        QStringLiteral("Enter application server IP address"), QString(), text);
                }},
            {"file dialog",
                [&] {
                    ExecuteFileDialog(QStringLiteral("Save event As"), text,
                        QStringLiteral("*.QVR"), true, QDir::tempPath());
                }},
            {"folder dialog", [&] { ChooseFolder(QStringLiteral("Folder"), folder); }},
            {"print dialog with pages",
                [&] {
                    QPrinter printer;
                    ChoosePrinterAndPages(printer, from, to);
                }},
            {"print dialog",
                [] {
                    QPrinter printer;
                    ChoosePrinter(printer);
                }},
            {"page setup",
                [] {
                    QPrinter printer;
                    ChoosePageSetup(printer);
                }},
            {"colour dialog", [&] { ChooseColour(colour); }},
            {"font dialog", [&] { ChooseFont(font); }},
        };
        for (const auto &[name, open] : dialogs) {
            // Both values are cleared before each dialog, so that what the previous one left
            // behind cannot pass the check when no dialog was found.
            parent = nullptr;
            aboveOnTop = false;
            whenModal(take);
            open();
            QVERIFY2(parent == expected, name);
            QVERIFY2(aboveOnTop, name);
        }

        // A modal form opened with the main window as its owner still comes above.
        aboveOnTop = false;
        TKBXForm form(&main);
        whenModal(take);
        // Only the flag is checked here. The form was given the main window as its owner, so its
        // parent says nothing about where it lies.
        form.exec();
        QVERIFY(aboveOnTop);
    }

    // Without a stay-on-top window the active window owns the box.
    void theActiveWindowOwnsTheBoxOtherwise()
    {
        QWidget main;
        main.show();
        // Shown after the main window but not active, so a choice by the order of opening would
        // give a different owner than a choice by activity.
        QWidget other;
        other.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QWidget *parent = nullptr;
        // Starts as true, so the check below passes only if the action ran and found the flag
        // unset.
        bool onTop = true;
        whenModal([&](QWidget *w) {
            parent = w->parentWidget();
            onTop = w->windowFlags() & Qt::WindowStaysOnTopHint;
            qobject_cast<QDialog *>(w)->reject();
        });
        MyMessageDlg(QString(), QStringLiteral("Done"), mtInformation, mbOK, 0);
        QCOMPARE(parent, &main);
        QVERIFY(!onTop);
    }

    // Follows a value through both ways out: accepted, "2" is offered and "4" comes back;
    // cancelled, the "9" typed is thrown away and the caller still has "4".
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
            // Read before the new text is set, so it is the caller's value as the dialog offered
            // it.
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
        // The return value tells the two ways apart, and a caller may rely on its variable being
        // unchanged when the result is false.
        QVERIFY(!MyInputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
        QCOMPARE(value, QStringLiteral("4"));
    }
};

// Makes a QApplication and runs the tests in the order they are declared, with initTestCase()
// first and cleanupTestCase() last.
QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
