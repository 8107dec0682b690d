/*
 * Gathers run ids as display lines and passes them to the ticket buffer one print at a time. A
 * list registers itself in `current` when built, and RouteSplitRecord reaches it through
 * PrintSplitsList(). FLines and FRuns are parallel: a line and its run id share an index, so both
 * change together before LinesChanged goes out. AddRun may start a print by itself, while
 * AddByHand only adds a line.
 */
#include "net/PrintSplits.h"

#include "common/SubUtil.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "finish/TicketPrinting.h"

#include <QtCore/QPointer>

namespace {

QPointer<TPrintSplitsList> current;

QString column(const QString &text)
{
    return text.rightJustified(5, QLatin1Char(' '));
}

// A second column whose value fills its width would run into the first.
QString secondColumn(const QString &text)
{
    return text.size() >= 5 ? QLatin1Char(' ') + text : column(text);
}

} // namespace

TPrintSplitsList *PrintSplitsList()
{
    return current.data();
}

TPrintSplitsList::TPrintSplitsList(QObject *parent) : QObject(parent)
{
    current = this;
}

TPrintSplitsList::~TPrintSplitsList()
{
    // A list built later may have taken over `current`; the older one must not unregister it.
    if (current == this) current = nullptr;
}

int TPrintSplitsList::TicketsPerPrint()
{
    return qBound(1, int(EventSettingsBuf.TicketsPerRow), 5);
}

void TPrintSplitsList::SetTicketsPerPrint(int count)
{
    EventSettingsBuf.TicketsPerRow = int16_t(qBound(1, count, 5));
}

void TPrintSplitsList::appendLine(int32_t runId, const QString &second)
{
    FLines.append(column(QString::number(runId)) + second);
    FRuns.append(runId);
}

void TPrintSplitsList::AddRun(int32_t runId)
{
    // No run has such an id: a ticket of it would print nothing.
    if (runId <= 0) return;
    // A run that is not found still gets a line with its id alone, and counts towards the print.
    appendLine(runId,
        GetRecordById(rkRun, runId) ? secondColumn(QString::number(RunBuf.Id_Comp)) : QString());
    Q_EMIT LinesChanged();
    if (AutoPrint && FLines.size() >= TicketsPerPrint()) PrintBuffer();
}

void TPrintSplitsList::PrintBuffer()
{
    const int perPrint = TicketsPerPrint();
    // With 3 per print, 5 lines hand over 3 and keep 2; 2 lines hand over both, and the explicit
    // print below is needed.
    const int n = qMin(int(FLines.size()), perPrint);
    for (int i = 0; i < n; ++i) {
        FLines.removeFirst();
        BufferFinishTicket(FRuns.takeFirst(), true, false);
    }
    if (n > 0) Q_EMIT LinesChanged();
    // A full print has printed itself when the ticket buffer reached its count.
    if (n < perPrint) PrintFinishTicket();
}

bool TPrintSplitsList::AddByHand(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty() || !FindRunByIdText(CurrentStage, typed)) return false;
    // The successful search left the run in RunBuf, which supplies the id; the line shows the text
    // as typed, trimmed.
    appendLine(RunBuf.Header.Id, secondColumn(typed));
    Q_EMIT LinesChanged();
    return true;
}

void TPrintSplitsList::RemoveLine(int index)
{
    if (index < 0 || index >= FLines.size()) return;
    FLines.removeAt(index);
    FRuns.removeAt(index);
    Q_EMIT LinesChanged();
}
