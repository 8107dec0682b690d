// The application object as the program has it: an exception out of a window's button, timer or
// event handler is shown as a failed operation and the program goes on.

#include "common/CommandGuard.h"
#include "common/Gauge.h"
#include "common/ui/GuardedApplication.h"
#include "support/RecordingGauge.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// A widget whose every paint fails once it is told to.
class FailingPaint : public QWidget
{
public:
    bool fail = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (fail) throw std::runtime_error("cannot paint");
    }
};

// A button whose own command event runs `work`.
class FailingButton : public QPushButton
{
public:
    FailingButton(const QString &text, std::function<void()> work, QWidget *parent)
        : QPushButton(text, parent), FWork(std::move(work))
    {
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User) return QPushButton::event(e);
        FWork();
        return true;
    }

private:
    std::function<void()> FWork;
};

// Boxes that, while the first is open, deliver an event that fails again: a window uncovered
// by the box repaints.
class BoxUncoversFailingWindow : public ScriptedDialogs
{
public:
    QWidget *failing = nullptr;
    TModalResult ShowMessageBox(
        const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) override
    {
        if (failing && boxes.isEmpty()) failing->repaint();
        return ScriptedDialogs::ShowMessageBox(message, type, buttons, helpContext);
    }
};

// Boxes that note whether the hourglass was up while each was shown.
class BoxesSeeCursor : public ScriptedDialogs
{
public:
    explicit BoxesSeeCursor(const RecordingGauge &gauge) : FGauge(gauge) { }
    QList<bool> busyAtBox;
    TModalResult ShowMessageBox(
        const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) override
    {
        busyAtBox.append(FGauge.busy);
        return ScriptedDialogs::ShowMessageBox(message, type, buttons, helpContext);
    }

private:
    const RecordingGauge &FGauge;
};

} // namespace

class TestGuardedApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What was thrown, by a window's own event handler and by a timer: the box names the
    // operation and the reason, and the next event is handled as usual. (A button's click is
    // such an event too; the test sends its own, because an exception unwound through Qt's
    // mouse and key delivery leaves Qt's copies of the event behind, which the leak checker
    // would report.)
    void failuresBecomeBoxes_data()
    {
        QTest::addColumn<bool>("timer");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("message");
        QTest::newRow("window, std::exception")
            << false << true << "The operation failed: Export for the web: Export\nfolder gone";
        QTest::newRow("window, anything else")
            << false << false << "The operation failed: Export for the web: Export";
        QTest::newRow("timer") << true << true << "The operation failed: RefreshTimer\nfolder gone";
    }
    void failuresBecomeBoxes()
    {
        QFETCH(bool, timer);
        QFETCH(bool, standard);
        QFETCH(QString, message);
        ScriptedDialogs dialogs;
        int calls = 0;
        const auto fail = [&] {
            if (++calls > 1) return;
            if (standard) throw std::runtime_error("folder gone");
            throw 42;
        };
        QWidget window;
        window.setWindowTitle(QStringLiteral("Export for the web"));
        auto *button = new FailingButton(QStringLiteral("&Export"), fail, &window);
        QTimer refresh;
        refresh.setObjectName(QStringLiteral("RefreshTimer"));
        refresh.setInterval(1);
        if (timer) {
            QObject::connect(&refresh, &QTimer::timeout, fail);
            refresh.start();
            QTRY_VERIFY(calls >= 2);
            refresh.stop();
        } else {
            QEvent command(QEvent::User);
            QCoreApplication::sendEvent(button, &command);
            // Handled after the failure as before it.
            QCoreApplication::sendEvent(button, &command);
            QCOMPARE(calls, 2);
        }
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().type, mtError);
        QCOMPARE(dialogs.boxes.first().message, message);
    }

    // A command that fails midway, from a menu or as a window's event, leaves neither its gauge
    // nor the hourglass behind, and the user sees the failure with the normal cursor. Inside a
    // long operation that is still going on, the operation's gauge stays.
    void aFailedCommandStopsItsGauge_data()
    {
        QTest::addColumn<bool>("windowEvent");
        QTest::addColumn<bool>("insideOperation");
        QTest::newRow("menu command") << false << false;
        QTest::newRow("window event") << true << false;
        QTest::newRow("menu command inside an operation") << false << true;
        QTest::newRow("window event inside an operation") << true << true;
    }
    void aFailedCommandStopsItsGauge()
    {
        QFETCH(bool, windowEvent);
        QFETCH(bool, insideOperation);
        RecordingGauge gauge;
        BoxesSeeCursor dialogs(gauge);
        if (insideOperation) GaugeStart(QStringLiteral("Operation"), 10);
        const auto import = [] {
            GaugeStart(QStringLiteral("Import results"), 10);
            GaugeStep(3);
            throw std::runtime_error("disk full");
        };
        if (windowEvent) {
            QWidget window;
            auto *button = new FailingButton(QStringLiteral("Import"), import, &window);
            QEvent command(QEvent::User);
            QCoreApplication::sendEvent(button, &command);
        } else {
            QVERIFY(!RunGuarded(QStringLiteral("Import"), import));
        }
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(GaugeRunning(), insideOperation);
        QCOMPARE(gauge.busy, insideOperation);
        QCOMPARE(dialogs.busyAtBox, QList<bool>({insideOperation}));
        QCOMPARE(gauge.calls.contains(QStringLiteral("hide")), !insideOperation);
        GaugeStop();
    }

    // A failure while its box is open does not open a second box; it goes to the run log.
    void noBoxOnABox()
    {
        RunLogCapture log;
        log.start();
        BoxUncoversFailingWindow dialogs;
        FailingPaint failing;
        failing.setObjectName(QStringLiteral("Picture"));
        failing.resize(50, 50);
        failing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&failing));
        dialogs.failing = &failing;
        failing.fail = true;
        failing.repaint();
        failing.fail = false;
        log.stop();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("The operation failed: Picture\ncannot paint"));
        const QStringList lines = log.lines();
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                     [](const QString &l) {
                         return l.contains(QLatin1String("Picture: cannot paint"));
                     }),
            qPrintable(lines.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char **argv)
{
    TGuardedApplication app(argc, argv);
    TestGuardedApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guardedapplication.moc"
