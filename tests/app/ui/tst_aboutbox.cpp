// The about box, the splash it makes at start and bringing the main window to the front.

#include "app/MyMainForm.h"
#include "app/ui/AboutBox.h"
#include "app/ui/Main.h"
#include "app/ui/StartupWindows.h"
#include "common/Product.h"
#include "common/SubLan.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

class TestAboutBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, so the English texts compared below do not depend on a table an
    // earlier test left behind.
    void init() { ResetLangTable(); }

    void showsTheProduct()
    {
        TAboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        QCOMPARE(box.ProductName->text(), QStringLiteral("Trelkin"));
        QCOMPARE(box.Version->text(), QStringLiteral("11.90.09"));
        QCOMPARE(box.VersionLabel->text(), QStringLiteral("BETA VERSION"));
        QCOMPARE(box.HomePage->text(), GetHomePage(false));
        QCOMPARE(box.HelpContext, 3);

        QCOMPARE(ReleaseStageText(Product::rsTest), QStringLiteral("TEST VERSION"));
        QCOMPARE(ReleaseStageText(Product::rsAlpha), QStringLiteral("ALPHA VERSION"));
        // A release build has no stage to announce, so its text is empty; QCOMPARE treats a null
        // and an empty QString as equal.
        QCOMPARE(ReleaseStageText(Product::rsRelease), QString());
    }

    void anyKeyCloses()
    {
        TAboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(&box, Qt::Key_A);
        QVERIFY(!box.isVisible());
    }

    void splashClosesItselfOnceReleased()
    {
        // Nothing in this test deletes the box. The QPointer turns null when the box destroys
        // itself, which is what the last check waits for.
        QPointer<TAboutBox> box = new TAboutBox();
        ShowAsSplash(box);
        QVERIFY(box->isVisible());
        QVERIFY(box->windowFlags().testFlag(Qt::FramelessWindowHint));
        // It would cover a question asked while the event opens.
        QVERIFY(!box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The timer stands still until ReleaseSplash, so the splash stays up however long the work
        // before the release takes.
        QVERIFY(!box->Timer1->isActive());
        ReleaseSplash(box);
        QVERIFY(box->Timer1->isActive());
        // 5000 ms is only the upper limit; the check ends as soon as the box is gone.
        QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 5000);
    }

    void anotherCopyBringsTheMainWindowBack()
    {
        TStartupWindows windows;
        windows.ActivateMainForm(); // before the main window exists: nothing to do
        std::unique_ptr<TMyMainForm> form = windows.CreateMainForm();
        // CreateMainForm hands out the base type; the cast confirms that the object behind it is
        // the real TMainForm.
        auto *window = dynamic_cast<TMainForm *>(form.get());
        QVERIFY(window != nullptr);
        // Creating the window leaves it hidden, so the next call has to show it.
        QVERIFY(!window->isVisible());
        windows.ActivateMainForm();
        QVERIFY(window->isVisible());
        window->showMinimized();
        windows.ActivateMainForm();
        // Qt still counts a minimized window as visible, so isVisible could not tell whether it
        // was restored.
        QVERIFY(!window->isMinimized());
    }
};

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
