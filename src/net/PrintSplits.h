#pragma once
// Remote split-ticket printing: finish records relayed from other stations are collected, one
// line per ticket ("run id" and "competitor id", each right-aligned in 5, a longer id never cut
// and kept apart from the one before by a blank), and handed to the ticket buffer a print at a
// time. Each line keeps its run id beside its text, so what prints never depends on the text. The
// tickets per print are the event's TicketsPerRow, kept within 1..5 as the ticket buffer prints
// them.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

class TPrintSplitsList : public QObject
{
    Q_OBJECT
public:
    // Becomes the target of the network client's finish records while it lives.
    explicit TPrintSplitsList(QObject *parent = nullptr);
    ~TPrintSplitsList() override;

    // "Tisknout" / "Print": print as soon as a print's worth of lines has gathered.
    bool AutoPrint = true;

    const QStringList &Lines() const { return FLines; }
    static int TicketsPerPrint();
    // Stores the event's tickets per print, kept within 1..5.
    static void SetTicketsPerPrint(int count);

    void AddRun(int32_t runId);
    // Hands up to one print's worth of lines to the ticket buffer, and prints them.
    void PrintBuffer();
    // A competitor id, or team id "-" leg, of the current stage; false when no run has it.
    bool AddByHand(const QString &text);
    void RemoveLine(int index);

Q_SIGNALS:
    void LinesChanged();

private:
    void appendLine(int32_t runId, const QString &second);

    QStringList FLines;
    QList<int32_t> FRuns; // the run of each line
};

// The list that receives finish records now; nullptr when there is none.
TPrintSplitsList *PrintSplitsList();
