#pragma once
// Control cards without a window: the card settings as the views use them, the layout of cards
// on a page, the card list built from a print list, the placing of boxes on a pin card and of
// punching codes on an EMIT card. The views in maps/ui draw from these.
//
// A card list entry is a fixed-column text: kind ("S" relay leg, "J" single course), source
// ("K" class, "T" course), the name padded to 10, then team (6), leg (2), part (2) and variant
// (10), each number left-aligned. Loading an entry overwrites the shared work course.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>

struct TEventSettings;

// The card settings of the event.
struct TPunchCardSettings
{
    int Fields = 12; // boxes of a pin card
    int FieldsInRow = 5;
    int Width = 20; // mm of one side
    int Height = 10;
    bool ShowNumbers = false;
    bool ShowCodes = false;
    int Pages = 0; // 0 both sides, 1 front, 2 back
    int Horizontal = 0; // 0 from left to right, 1 from right to left
    int Vertical = 0; // 0 from top to bottom, 1 from bottom to top

    // A width of 0 is 20 mm, a height of 0 10 mm, and a row holds at least one box (stored
    // data may say 0, which would leave the boxes without a width).
    static TPunchCardSettings FromEvent(const TEventSettings &settings);
    // Rows of boxes and the size of a box.
    int Rows() const;
    int BoxesInRow() const;
    double BoxWidth() const;
    double BoxHeight() const;
    bool FrontDrawn() const { return Pages == 0 || Pages == 1; }
    bool BackDrawn() const { return Pages == 0 || Pages == 2; }
};

// Cards on the page of a paged view.
struct TPunchCardLayout
{
    // With both sides, whether they stand side by side (else one above the other).
    bool CardsAcrossEven = false;
    double CellWidth = 0;
    double CellHeight = 0;
    int Across = 0;
    int Down = 0;

    bool Fits() const { return Across > 0 && Down > 0; }
    // Pages for that many cards; 0 when the card does not fit.
    int Pages(int cards) const;
    // The top left of card `number` (1-based), mm down the pages' text column.
    double CardTop(int number, double pageHeight) const;
    double CardLeft(int number) const;
};

// round(page width / (1.1 x W)) is even.
bool PunchCardsAcrossEven(double pageWidth, int cardWidth);
TPunchCardLayout PunchCardLayout(
    const TPunchCardSettings &settings, double pageWidth, double pageHeight);

// Where box `n` (1-based) of a pin card side lies: its top left, mm. The back side mirrors the
// front's columns.
struct TBoxPlace
{
    double Left = 0;
    double Top = 0;
};
TBoxPlace PinBoxPlace(
    const TPunchCardSettings &settings, int n, int side, double cardLeft, double cardTop);

// One card of the list.
struct TCardEntry
{
    bool Relay = false; // "S"
    bool ByCourse = false; // "T"
    QString Name;
    int Team = 0;
    int Leg = 0;
    int Part = 0;
    int Variant = 0;

    QString Text() const;
    static TCardEntry Parse(const QString &text);
    // Fills the work course; false when there is no such course or class.
    bool Load() const;
};

// The class of that name: T its teams (1 when the course of its first leg has at most one
// variant), L its relay legs or the legs of that course. False, with L 0, when there is none.
bool GetClassTeamsLegs(const QString &name, int &teams, int &legs);

// The cards of the print list, in its order: "<course>@" (with "&" for a relay course) gives a
// card per leg, "<class>[\<team>[\<leg>]][\/<part>]" the cards of the class, a team or a leg.
// Entries of other kinds give none.
QStringList CreatePunchList(const QStringList &printList);

// The control numbers of a card: the work course's points 31..599 in course order.
QList<int> WorkCourseCardControls();

// The pattern of the example card's control 31..36 (pins row after row); false for others.
bool ExamplePunchPattern(int number, std::array<uint8_t, 25> &pins);

// The EMIT card cell of a punching code, counted from 0 from the left and the top of a 15 x 10
// grid; the back side mirrors the columns. False for a code that has no cell.
bool EmitCodeCell(int code, int side, int &column, int &row);

// The class, team and leg chooser's answer: the class name (outer blanks trimmed), then "\" and
// the team position when the number box is in use, then "\" and the leg when the leg box is
// too.
QString ClassTeamLegAnswer(
    const QString &className, bool withTeam, int teamPosition, bool withLeg, int leg);

// The choice the chooser starts from next time: class position (1-based), team position, leg.
struct TClassTeamLegChoice
{
    int ClassPosition = 1;
    int TeamPosition = 1;
    int Leg = 1;
};
extern TClassTeamLegChoice LastClassTeamLeg;

// The print list behind the hidden commands: 1 the cards of a team of the chosen class, 2 of
// all classes, 3 of all teams of the chosen class (the class picked last, SelClassId).
QStringList PunchCardsPrintList(int mode);
