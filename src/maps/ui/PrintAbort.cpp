/*
 * Puts up a small modal window with one button for an output run and turns a click, Esc or Enter
 * into a call of AbortPrinting. InstallPrintAbortDialog registers one static TPrintAbortWindow,
 * whose Show and Close create and dismiss the TFPrintAbort. The click handler only asks for the
 * abort; taking the window down is left to Close.
 */
#include "maps/ui/PrintAbort.h"

#include "common/SubLan.h"
#include "maps/MapPrint.h"

#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

namespace {

class TPrintAbortWindow : public TPrintAbortUi
{
public:
    void Show() override
    {
        window = new TFPrintAbort;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    void Close() override
    {
        // The button's own click closes it: the window goes once that click has returned.
        if (window) window->close();
        // Cleared at once, so PrintAbortWindow reports nothing open even while the closed widget
        // still awaits its deletion.
        window = nullptr;
    }
    QPointer<TFPrintAbort> window;
};

TPrintAbortWindow abortWindow;

} // namespace

TFPrintAbort::TFPrintAbort(QWidget *parent) : TKBXForm(parent), BitBtn1(new QPushButton(this))
{
    setObjectName(QStringLiteral("FPrintAbort"));
    // CustomizeWindowHint without a close button hint gives a title bar with no close box.
    setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(181, 93);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(53, 34, 75, 25);
    BitBtn1->setDefault(true);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    FormCreate();
    const QString text = LangText("Přerušit", "Abort");
    setWindowTitle(text);
    BitBtn1->setText(text);
    connect(BitBtn1, &QPushButton::clicked, this, &TFPrintAbort::BitBtn1Click);
}

void TFPrintAbort::BitBtn1Click()
{
    AbortPrinting();
}

void TFPrintAbort::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BitBtn1->click();
        return;
    default:
        TKBXForm::keyPressEvent(event);
    }
}

void InstallPrintAbortDialog()
{
    SetPrintAbortUi(&abortWindow);
}

TFPrintAbort *PrintAbortWindow()
{
    return abortWindow.window;
}
