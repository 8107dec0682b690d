#pragma once
// The protocol window: the lines of a protocol in a list, modal, with a button that hands them
// to the report window for printing (offered while a report window is installed).

#include "common/ui/KBXForms.h"

class QListWidget;
class QPushButton;

class TFShowProtokol : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFShowProtokol(QWidget *parent = nullptr);

    // The list box's lines as a report on screen, titled with the event's report header.
    void btPrintClick();

    QListWidget *ListBox1;
    QPushButton *btClose;
    QPushButton *btPrint;
};

// The window of ShowProtocol; installed at start-up.
void InstallProtocolWindow();
// Shows the lines modally under the caption.
void ShowProtocolWindow(const QStringList &lines, const QString &caption);
