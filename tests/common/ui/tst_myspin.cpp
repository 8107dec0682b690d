/*
 * Drives the spin box in a shown, active window through keys, mouse clicks and direct calls, then
 * compares its text, its whole-number value and the number of beeps. Before each test init()
 * builds a fresh box beside a plain line edit that exists to take the focus away, because typed
 * text is pulled into the limits when the box loses focus. Many tests therefore follow the order
 * enter, type over, leave, compare. Auto-repeat is stepped by calling the timer handler by hand,
 * with one test left to the real timer. A few tests build their own dialog, box or button pair
 * instead.
 */
#include "common/ui/MySpin.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

class TestMySpinEdit : public QObject
{
    Q_OBJECT
    int beeps = 0;
    // Owns both edits through Qt's parent links, so the two raw pointers below are good only
    // between init() and cleanup().
    std::unique_ptr<QWidget> window;
    TMySpinEdit *edit = nullptr;
    QLineEdit *other = nullptr;

    // A user moving into the box with the keyboard, and out of it again.
    bool enter(Qt::FocusReason reason = Qt::TabFocusReason)
    {
        // Focus may arrive only after events are handled, hence the wait. The reason is passed on
        // because the box selects its text on Tab but not on a mouse click.
        edit->setFocus(reason);
        return QTest::qWaitFor([this] { return edit->hasFocus(); });
    }
    bool leave()
    {
        other->setFocus(Qt::TabFocusReason);
        return QTest::qWaitFor([this] { return other->hasFocus(); });
    }
    // Sends real key events, so the text passes the box's key filter, which setText() in other
    // tests goes around. The selection makes the first accepted key replace the old text.
    void typeOver(const QString &text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private Q_SLOTS:
    void init()
    {
        beeps = 0;
        SetSpinBeepHandler([this] { ++beeps; });
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        edit = new TMySpinEdit;
        other = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(other);
        window->resize(200, 100);
        window->show();
        window->activateWindow();
        // Without an active window hasFocus() stays false, so the focus tests could not work. A
        // failure here makes Qt Test skip the test function.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup()
    {
        // The handler goes last: it captures this object and the counter, and stays usable while
        // the window is torn down.
        window.reset();
        SetSpinBeepHandler(nullptr);
    }

    // The untouched box shows "0" without a decimal even though Decimal is 1; formatting starts
    // with the first SetValue. Minimum and maximum both 0 mean no limits, not a box stuck at 0.
    void defaults()
    {
        QCOMPARE(edit->text(), "0");
        QCOMPARE(edit->GetValue(), 0);
        QCOMPARE(edit->Increment(), 1);
        QCOMPARE(edit->Devider(), 1);
        QCOMPARE(edit->Decimal(), 1);
        QCOMPARE(edit->MinValue(), 0);
        QCOMPARE(edit->MaxValue(), 0);
        QVERIFY(edit->EditorEnabled());
        QVERIFY(edit->AutoSelect());
        QCOMPARE(edit->Button()->width(), 15);
    }

    // The value is a whole number of 1/Devider units: 12345 with Devider 100 shows as 123.45.
    // Reading goes the other way, with a comma accepted as the mark: "7,5" gives 7.5 * 100 = 750.
    void hundredths()
    {
        edit->SetDevider(100);
        edit->SetDecimal(2);
        edit->SetValue(12345);
        QCOMPARE(edit->text(), "123.45");
        QCOMPARE(edit->GetValue(), 12345);

        QVERIFY(enter());
        typeOver(QStringLiteral("7,5"));
        QVERIFY(leave());
        // Within limits the typed text stays as typed until the value is set again.
        QCOMPARE(edit->text(), "7,5");
        QCOMPARE(edit->GetValue(), 750);
        edit->SetValue(edit->GetValue());
        QCOMPARE(edit->text(), "7.50");
    }

    // Increment counts in value units, not in shown ones. From 10, one step up gives 15, shown as
    // 1.5; two steps down give 5, shown as 0.5.
    void arrowKeysStep()
    {
        edit->SetDevider(10);
        edit->SetIncrement(5);
        edit->SetValue(10);
        QCOMPARE(edit->text(), "1.0");
        QVERIFY(enter());
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->text(), "1.5");
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(edit->text(), "0.5");
        QCOMPARE(beeps, 0);
    }

    void leavingPullsIntoLimits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("minValue");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<QString>("shown");
        QTest::newRow("above") << "150" << 0 << 100 << "100";
        QTest::newRow("below") << "-5" << 0 << 100 << "0";
        // "050" reads as 50, which lies within 0..100, so the text is not rewritten and keeps its
        // leading zero.
        QTest::newRow("inside stays as typed") << "050" << 0 << 100 << "050";
        // A lone minus reads as 0, and 0 is then raised to the minimum of 5.
        QTest::newRow("no number reads 0, below the minimum") << "-" << 5 << 10 << "5";
        QTest::newRow("equal limits: negative accepted") << "-12345" << 0 << 0 << "-12345";
        QTest::newRow("equal non-zero limits: no limits") << "999" << 7 << 7 << "999";
    }
    void leavingPullsIntoLimits()
    {
        QFETCH(QString, typed);
        QFETCH(int, minValue);
        QFETCH(int, maxValue);
        QFETCH(QString, shown);
        // With the default single decimal a corrected value would be shown with a decimal part and
        // not match the expected whole numbers.
        edit->SetDecimal(0);
        edit->SetMinValue(minValue);
        edit->SetMaxValue(maxValue);
        QVERIFY(enter());
        typeOver(typed);
        QVERIFY(leave());
        QCOMPARE(edit->text(), shown);
    }

    // A half-typed number must stay in the box while the value is read. Nothing leaves the box
    // here, so the text is not corrected.
    void minusAloneReadsZero()
    {
        QVERIFY(enter());
        typeOver(QStringLiteral("-"));
        QCOMPARE(edit->text(), "-");
        QCOMPARE(edit->GetValue(), 0);
    }

    void stepsStayInLimits()
    {
        edit->SetDecimal(0);
        edit->SetMaxValue(3);
        edit->SetValue(3);
        edit->UpClick();
        QCOMPARE(edit->GetValue(), 3);
        // The minimum is still 0, so three of these steps go from 3 to 0 and the other two must
        // change nothing.
        for (int i = 0; i < 5; ++i)
            edit->DownClick();
        QCOMPARE(edit->text(), "0");

        edit->SetMaxValue(0); // no limits again
        edit->DownClick();
        edit->DownClick();
        QCOMPARE(edit->text(), "-2");
    }

    // Return needs a real dialog here, since the default button is part of what is checked: the
    // box beeps, keeps its text and emits no returnPressed, yet the dialog is accepted.
    void enterRefused()
    {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *spin = new TMySpinEdit;
        auto *ok = new QPushButton(QStringLiteral("OK"));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(spin);
        layout->addWidget(ok);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        spin->setFocus();
        QVERIFY(QTest::qWaitFor([spin] { return spin->hasFocus(); }));
        spin->setText(QStringLiteral("12"));
        QSignalSpy returned(spin, &QLineEdit::returnPressed);

        QTest::keyClick(spin, Qt::Key_Return);
        QCOMPARE(beeps, 1);
        QCOMPARE(spin->text(), "12");
        QCOMPARE(returned.count(), 0);
        // The refused key still reaches the dialog, whose default button acts on it.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The letter and the second decimal mark are each refused with one beep, which makes two.
    // Accepted characters around them still go in: ".5," after "1" leaves "1.5".
    void typedCharacters()
    {
        QVERIFY(enter());
        typeOver(QStringLiteral("1a"));
        QCOMPARE(edit->text(), "1");
        QCOMPARE(beeps, 1);
        QTest::keyClicks(edit, QStringLiteral(".5,"));
        QCOMPARE(edit->text(), "1.5");
        QCOMPARE(beeps, 2);
        // A mark typed over the whole text replaces the old mark with it.
        typeOver(QStringLiteral(",25"));
        QCOMPARE(edit->text(), ",25");
        QCOMPARE(beeps, 2);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), ",2");
    }

    void editorDisabled()
    {
        edit->SetDecimal(0);
        edit->SetValue(5);
        edit->SetEditorEnabled(false);
        QVERIFY(enter());
        // The cursor goes behind the "5" so that Backspace has something to delete; likewise
        // home() before Delete. Otherwise the unchanged text would prove nothing.
        edit->end(false);

        QTest::keyClicks(edit, QStringLiteral("7"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(beeps, 2);
        edit->home(false);
        QTest::keyClick(edit, Qt::Key_Delete);
        // This clipboard text serves twice: pasting it must fail now and succeed at the end, once
        // the editor is on again.
        QApplication::clipboard()->setText(QStringLiteral("99"));
        QTest::keySequence(edit, QKeySequence::Paste);
        edit->selectAll();
        QTest::keySequence(edit, QKeySequence::Cut);
        QCOMPARE(edit->text(), "5");

        // Only editing is blocked. Arrow key and button still step the value, from 5 to 6 to 7.
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->text(), "6");
        QTest::mouseClick(edit->Button()->UpButton(), Qt::LeftButton);
        QCOMPARE(edit->text(), "7");

        // The context menu offers no way to change the text either.
        QContextMenuEvent menuEvent(
            QContextMenuEvent::Keyboard, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &menuEvent);
        QMenu *menu = nullptr;
        QVERIFY(QTest::qWaitFor([&menu] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu != nullptr;
        }));
        QStringList offered;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->isEnabled()) offered << action->text();
        // The texts were copied first, and the popup is closed before the checks, because a failed
        // QVERIFY returns at once and would leave it open.
        menu->close();
        // An empty list would pass the next check without testing anything.
        QVERIFY(!offered.isEmpty());
        static const QRegularExpression editing(QStringLiteral("Paste|Cut|Delete|Undo|Redo"));
        QVERIFY2(!offered.join(u' ').contains(editing), qPrintable(offered.join(u' ')));

        // With the editor back on, pasting works.
        edit->SetEditorEnabled(true);
        QCOMPARE(QApplication::clipboard()->text(), "99");
        QVERIFY(enter());
        edit->selectAll();
        QTest::keySequence(edit, QKeySequence::Paste);
        QCOMPARE(edit->text(), "99");
    }

    // Read-only, unlike a disabled editor, blocks stepping too. The direct call and the button
    // click each cost one beep.
    void readOnlyBeeps()
    {
        edit->SetValue(4);
        edit->setReadOnly(true);
        edit->UpClick();
        QTest::mouseClick(edit->Button()->DownButton(), Qt::LeftButton);
        QCOMPARE(edit->GetValue(), 4);
        QCOMPARE(beeps, 2);
    }

    // Pressing does not step yet; it starts a 400 ms wait, and the first expiry shortens the
    // interval to 100 ms. One expiry plus two more give 3, and the release adds the fourth step.
    void holdingRepeats()
    {
        edit->SetDecimal(0);
        TMyTimerSpeedButton *up = edit->Button()->UpButton();
        QTest::mousePress(up, Qt::LeftButton);
        QCOMPARE(edit->GetValue(), 0);
        QVERIFY(up->RepeatActive());
        QCOMPARE(up->RepeatInterval(), 400);

        up->TimerExpired();
        QCOMPARE(edit->GetValue(), 1);
        QCOMPARE(up->RepeatInterval(), 100);
        up->TimerExpired();
        up->TimerExpired();
        QCOMPARE(edit->GetValue(), 3);
        QCOMPARE(up->RepeatInterval(), 100);

        // Releasing over the button clicks once more, and the repeating ends.
        QTest::mouseRelease(up, Qt::LeftButton);
        QCOMPARE(edit->GetValue(), 4);
        QVERIFY(!up->RepeatActive());
    }

    void holdingDragsOffTheButton()
    {
        edit->SetDecimal(0);
        TMyTimerSpeedButton *down = edit->Button()->DownButton();
        QTest::mousePress(down, Qt::LeftButton);
        const QPointF outside(-30, -30);
        // A move has no button of its own, so it carries NoButton, while the held left button goes
        // in the buttons state.
        QMouseEvent move(QEvent::MouseMove, outside, down->mapToGlobal(outside), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(down, &move);
        QVERIFY(!down->isDown());

        // An expiry while the pointer is off the button must not step. With no limits set, a step
        // would show as -1.
        down->TimerExpired();
        QCOMPARE(edit->GetValue(), 0);
        QTest::mouseRelease(down, Qt::LeftButton, {}, outside.toPoint());
        QCOMPARE(edit->GetValue(), 0);
        QVERIFY(!down->RepeatActive());
    }

    void holdingRepeatsOnTheRealTimer()
    {
        edit->SetDecimal(0);
        TMyTimerSpeedButton *up = edit->Button()->UpButton();
        QTest::mousePress(up, Qt::LeftButton);
        // The second step is due about 500 ms after the press. The check is "at least 2" because
        // the exact count depends on timing, and the long timeout allows for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(edit->GetValue() >= 2, 10000);
        QTest::mouseRelease(up, Qt::LeftButton);
        QVERIFY(!up->RepeatActive());
    }

    void autoSelect()
    {
        edit->setText(QStringLiteral("12.5"));
        // The box may already hold the focus as the first widget in the window; leaving first
        // makes the next enter() a real focus change.
        QVERIFY(leave());
        QVERIFY(enter(Qt::TabFocusReason));
        QCOMPARE(edit->selectedText(), "12.5");
        QVERIFY(leave());
        // Clears what the Tab entry selected, so a selection found after the click could come only
        // from the click.
        edit->deselect();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
        QVERIFY(edit->hasFocus());
        QVERIFY(!edit->hasSelectedText());

        QVERIFY(leave());
        edit->deselect();
        edit->SetAutoSelect(false);
        QVERIFY(enter(Qt::TabFocusReason));
        QVERIFY(!edit->hasSelectedText());
    }

    void buttonSitsBesideTheText()
    {
        TMySpinEdit box;
        box.resize(120, 40);
        box.show();
        const QRect button = box.Button()->geometry();
        QVERIFY(button.right() < box.width());
        // The button is 15 wide, with up to 4 pixels allowed for the frame: in a box of 120 its
        // left edge is at 101 or beyond.
        QVERIFY(button.left() >= box.width() - 15 - 4);
        QVERIFY(box.textMargins().right() >= button.width());

        box.SetCtl3D(false);
        // Without the frame the button is flush with the edge. QRect::right() is the last column
        // inside, hence 119 for a width of 120.
        QCOMPARE(box.Button()->geometry().right(), box.width() - 1);

        // Never lower than its font.
        box.resize(120, 3);
        QVERIFY(box.height() >= box.fontMetrics().height() + 2);
        QFont big = box.font();
        big.setPixelSize(40);
        box.setFont(big);
        box.resize(120, 3);
        // 40 pixels of font plus the same 2 pixels as above.
        QVERIFY(box.height() >= 42);
    }

    // The halves share a row: the upper covers rows 0 to 11, the lower 11 to 24, together the full
    // 25. A width of 8 is raised to 15.
    void spinButtonHalves()
    {
        TMySpinButton pair;
        pair.show();
        QCOMPARE(pair.size(), QSize(20, 25));
        QCOMPARE(pair.UpButton()->geometry(), QRect(0, 0, 20, 12));
        QCOMPARE(pair.DownButton()->geometry(), QRect(0, 11, 20, 14));
        pair.resize(8, 30);
        QCOMPARE(pair.width(), 15);
    }

    // The upper half counts as focused until the lower is clicked. The keyboard focus itself goes
    // to the pair, which needs the active window as its parent.
    void spinButtonRemembersFocusedHalf()
    {
        auto *pair = new TMySpinButton(window.get());
        pair->move(0, 0);
        pair->show();
        QSignalSpy downs(pair, &TMySpinButton::DownClick);
        QCOMPARE(pair->FocusedButton(), pair->UpButton());
        QTest::mouseClick(pair->DownButton(), Qt::LeftButton);
        QCOMPARE(downs.count(), 1);
        QCOMPARE(pair->FocusedButton(), pair->DownButton());
        QVERIFY(pair->hasFocus());
    }
};

QTEST_MAIN(TestMySpinEdit)
#include "tst_myspin.moc"
