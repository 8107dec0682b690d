/*
 * Routes a protocol's lines to the installed window or, without one, to the log, and keeps the
 * registered printer for callers to fetch.
 */
#include "entries/Protocol.h"

#include "common/SubLan.h"
#include "common/SubUtil.h"

namespace {

TProtocolUi *protocolUi = nullptr;

} // namespace

void SetProtocolUi(TProtocolUi *ui)
{
    protocolUi = ui;
}

QString ProtocolCaption(const QString &title)
{
    return LangText("Protokol", "Protokol") + QStringLiteral(" - ") + title;
}

void ShowProtocol(const QStringList &lines, const QString &title)
{
    const QString caption = ProtocolCaption(title);
    if (protocolUi) {
        protocolUi->ShowProtocol(lines, caption);
        // Lines shown in the window are not logged as well.
        return;
    }
    WriteLog(caption, 1);
    for (const QString &line : lines)
        WriteLog(line, 1);
}

namespace {
TProtocolPrinter *protocolPrinter = nullptr;
}

void SetProtocolPrinter(TProtocolPrinter *printer)
{
    protocolPrinter = printer;
}

TProtocolPrinter *ProtocolPrinter()
{
    // Null until a printer is installed, so callers must check it.
    return protocolPrinter;
}
