#pragma once
// Remote split-ticket printing: finish records relayed from other stations are collected, one
// line per ticket ("run id" and "competitor id", each right-aligned in 5), and handed to the
// ticket buffer a print at a time. The tickets per print are the event's TicketsPerRow, kept
// within 1..5 as the ticket buffer prints them.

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
    QStringList FLines;
};

// The list that receives finish records now; nullptr when there is none.
TPrintSplitsList *PrintSplitsList();
