#include "common/SubLan.h"
#include "data/ui/OptApp.h"
#include "data/ui/OptEvent.h"
#include "entries/ui/OptEvAdmin.h"
#include "finish/ui/FinishTimes.h"
#include "finish/ui/FormComPort.h"
#include "finish/ui/ReadRadio.h"
#include "net/ui/FTPEvent.h"
#include "net/ui/PostOffice.h"
#include "net/ui/PrintSplits.h"
#include "net/ui/komentat.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/SerialPorts.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <functional>
#include <memory>

namespace {

using TMakeWindow = std::function<QDialog *()>;

template<class T> TMakeWindow make()
{
    return [] { return new T; };
}

// Makes every page that holds `w` the current one.
void bringForward(QWidget *w)
{
    for (QWidget *child = w, *p = w->parentWidget(); p != nullptr;
         child = p, p = p->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(p)) stack->setCurrentWidget(child);
    }
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? w->parentWidget()->objectName() : w->objectName();
}

// Return and keypad Enter pressed in every edit of the window, each page brought forward in
// turn: "edit:button" for each key, the button empty when none was pressed. The buttons'
// own actions do not run.
QStringList pressedByEnter(QDialog &w)
{
    QString pressed;
    for (QPushButton *b : w.findChildren<QPushButton *>()) {
        QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(b, &QAbstractButton::clicked, &w,
            [&pressed, b] { pressed += b->objectName().isEmpty() ? b->text() : b->objectName(); });
    }
    QStringList result;
    for (QLineEdit *edit : w.findChildren<QLineEdit *>()) {
        bringForward(edit);
        if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly()) continue;
        edit->setFocus();
        for (const auto &[key, modifier] : {std::pair(Qt::Key_Return, Qt::NoModifier),
                 std::pair(Qt::Key_Enter, Qt::KeypadModifier)}) {
            pressed.clear();
            QTest::keyClick(edit, key, modifier);
            result << nameOf(edit) + u':' + pressed;
        }
    }
    return result;
}

} // namespace

Q_DECLARE_METATYPE(TMakeWindow)

class TestWindowsEnter : public QObject
{
    Q_OBJECT
    EventStore store;
    ScriptedDialogs dialogs;

private Q_SLOTS:
    void initTestCase()
    {
        LanguageIndex = 2;
        QVERIFY(store.open(StoreMode::OwnFiles));
        WriteSerialPorts();
    }

    // Enter in any edit or spin edit of a window presses its accepting button or none: no
    // longer the first button Qt found (opening the port, uploading, a file browser, a write,
    // a print), and an options window's OK stays.
    void enterPressesOnlyTheAcceptingButton_data()
    {
        QTest::addColumn<TMakeWindow>("window");
        QTest::addColumn<QString>("accepting");
        QTest::newRow("SPORTident simulator: Open port") << make<TFormComPort>() << QString();
        QTest::newRow("FTP upload: Upload") << make<TFFtp>() << QString();
        QTest::newRow("e-mail: Attachment") << make<TFPostOffice>() << QString();
        QTest::newRow("speaker: Refresh") << make<TFKomentator>() << QString();
        QTest::newRow("radio stations: Write") << make<TFReadRadio>() << QString();
        QTest::newRow("split printing: Print buffer") << make<TFPrintSplits>() << QString();
        QTest::newRow("finish times: Write time") << make<TFFinishTimes>() << QString();
        // Pressed its hand-made OK or nothing, depending on the page it opened on.
        QTest::newRow("event administration") << make<TFOptEvAdmin>() << QString();
        QTest::newRow("event options: OK")
            << TMakeWindow([] { return new TFOptEvent(nullptr, [] {}); }) << "btOK";
        QTest::newRow("program options: OK of the box")
            << TMakeWindow([] { return new TFOptApp(nullptr, {}, nullptr); }) << "BitBtn1";
    }
    void enterPressesOnlyTheAcceptingButton()
    {
        QFETCH(TMakeWindow, window);
        QFETCH(QString, accepting);
        std::unique_ptr<QDialog> w(window());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QStringList pressed = pressedByEnter(*w);
        QVERIFY(!pressed.isEmpty());
        for (const QString &line : pressed)
            QVERIFY2(line.endsWith(u':' + accepting), qPrintable(line));
    }
};

QTEST_MAIN(TestWindowsEnter)
#include "tst_windowsenter.moc"
