#pragma once
// The import of relay team variants from OCAD's relay export: a text file of one team leg a line
// ("12.2" is team 12, leg 2), each with its start, its controls and its finish. Lines are grouped
// into teams at every leg 1; each team is matched against the variants of its class's forked
// course as the work course builds them, and the highest variant whose legs equal the team's
// legs, in file order, is stored in the team's variant record. Every team ends in one "OK:" or
// "ERROR:" line of the protocol; only matched teams change a record. Lines before the first
// leg 1 belong to no team and are dropped.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <optional>

// One leg of a team as one line gives it.
struct CLeg
{
    int LegNo = 0;
    int StartNo = 0;
    int FinishNo = 0;
    QList<int> Codes; // in file order

    void AddCode(int code) { Codes.append(code); }
    // 1-based.
    int Code(int i) const { return Codes.value(i - 1); }
};

struct CTeam
{
    QString ClassName;
    int TeamNo = 0; // as in the file
    QList<CLeg> Legs; // in file order

    void AddLeg(const CLeg &leg) { Legs.append(leg); }
    // 1-based.
    const CLeg &Leg(int i) const { return Legs.at(i - 1); }
};

// The leg of a line with its class name and team number; none for an empty line. Fields that
// are not numbers read as 0.
std::optional<CLeg> ParseVariantLine(const QString &line, QString &className, int &teamNo);

// Whether the leg runs the work course: its first N codes are the N numbered controls, its start
// is the start code and its finish the finish code less 20.
bool LegMatchesWorkCourse(const CLeg &leg);

// The highest variant of the class's course (leg 1's course when the class has none) whose legs
// equal the team's, or -1; classId is -1 when the class is not found.
int MatchTeamVariant(const CTeam &team, int32_t &classId);

// Stores a matched variant in the team's variant record and adds the team's protocol line.
void ApplyTeamVariant(const CTeam &team, int variant, int32_t classId, QStringList &protocol);

// Reads the file, stores the matched variants and shows the protocol, which it also returns. A
// file that cannot be opened is told to the user and gives no protocol. A line whose team number
// lies outside what a class can number (its 16-bit first start number and its places) gets an
// "ERROR:" line and is left out.
QStringList ImportTeamVariantsOcad(const QString &fileName);
