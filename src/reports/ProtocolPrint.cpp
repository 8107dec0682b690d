/*
 * Shows a protocol of the entries as a screen report: one printer object opens the report sink,
 * writes the protocol line by line and closes the sink with the caption.
 */
#include "reports/ProtocolPrint.h"

#include "data/EventSettings.h"
#include "entries/Protocol.h"
#include "reports/ReportSink.h"

namespace {

class TReportProtocolPrinter : public TProtocolPrinter
{
public:
    bool CanPrintProtocol() const override { return ReportWindowAvailable(); }

    void PrintProtocol(const QStringList &protocol, const QString &caption) override
    {
        int32_t count = 0;
        TReportLines lines;
        if (!OpenReportSink(rmScreen, count, lines)) return;
        for (const QString &line : protocol)
            WriteReportLine(lines, line, count, rmScreen);
        CloseReportSink(rmScreen, lines, caption, ReportHeaderText(), 80);
    }
};

} // namespace

void InstallProtocolPrinter()
{
    // Static, so that the pointer handed over stays valid after the return.
    static TReportProtocolPrinter printer;
    SetProtocolPrinter(&printer);
}
