#pragma once
// The protocol of a long operation (the draw's same-club neighbours, an import's rows): a list
// of text lines shown in a modal window. The window is installed by the ui; headless code
// shows a protocol through ShowProtocol alone.

#include <QtCore/QString>
#include <QtCore/QStringList>

class TProtocolUi
{
public:
    virtual ~TProtocolUi() = default;
    // Shows the lines modally under the caption; returns when the window is closed.
    virtual void ShowProtocol(const QStringList &lines, const QString &caption) = 0;
};
// Not owned; nullptr removes it. Without one a protocol goes to the run log only.
void SetProtocolUi(TProtocolUi *ui);

// "Protokol - " and the title.
QString ProtocolCaption(const QString &title);
void ShowProtocol(const QStringList &lines, const QString &title);

// Printing a protocol belongs to the reports, which install this; without it the protocol
// window offers no printing.
class TProtocolPrinter
{
public:
    virtual ~TProtocolPrinter() = default;
    // Whether printing can be offered now (the report window exists).
    virtual bool CanPrintProtocol() const = 0;
    // The lines as a report, with the caption as its title.
    virtual void PrintProtocol(const QStringList &lines, const QString &caption) = 0;
};
// Not owned; nullptr removes it.
void SetProtocolPrinter(TProtocolPrinter *printer);
TProtocolPrinter *ProtocolPrinter();
