#pragma once
// Control cards on the paged view: pin cards with a box per control showing its punch's pin
// pattern, and EMIT cards with a dot per punching code, drawn front and (mirrored) back. The
// cards of a print list are laid out in rows and columns on the printer's pages of a viewer
// window; the course options show one example card.
//
// The layout is computed once, when a view is initialised; drawing a card loads its course into
// the shared work course. Without a readable pattern file the cards stay blank.

#include "common/ui/View_con.h"
#include "courses/PunchPattern.h"
#include "maps/PunchCards.h"

#include <QtCore/QStringList>

// What a control cards window shows: 4 the cards of a print list.
enum TPunchCardMode { pcmPrintList = 4 };
extern int PunchCardMode;

class TViewPunch : public TViewControl
{
    Q_OBJECT
public:
    explicit TViewPunch(QWidget *owner);

    // Reads the card settings and lays the cards out on the page; a card larger than the page
    // is reported and leaves the view without pages.
    void Init() override;

    // Draws the card of the work course with its top left there (mm).
    void DrawCard(double top, double left);

    TPunchCardSettings Settings;
    TPunchCardLayout Layout;
    std::array<int, 70> Controls {};
    bool Example = false;

protected:
    void DrawCardGrid(int side, bool emit, double top, double left);
    void DrawPinPattern(
        int number, const TPunchPattern *pattern, int side, double top, double left);
    void DrawEmitMark(int code, int side, double top, double left);
    void Dot(double x1, double y1, double x2, double y2);
};

class TViewPunchReport : public TViewPunch
{
    Q_OBJECT
public:
    using TViewPunch::TViewPunch;

    void Init() override;
    int GetNumPages() override;
    void PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1, double y1,
        int outerFirst, int outerLast) override;
    void CreatePunchList(const QStringList &printList);

    // The print list, set before CreateView.
    QStringList PrintList;
    QStringList Cards;
};

class TViewPunchOptions : public TViewPunch
{
    Q_OBJECT
public:
    using TViewPunch::TViewPunch;

    void Init() override;
    int GetNumPages() override { return 1; }
    void PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1, double y1,
        int outerFirst, int outerLast) override;
};

// The Change button: the cards of a class, team or leg picked in the chooser.
class TbtChange : public TViewButton
{
    Q_OBJECT
public:
    explicit TbtChange(Tfm_view *window);
    void ButtonClick() override;
};

class Tfm_punch : public Tfm_view
{
    Q_OBJECT
public:
    Tfm_punch(QWidget *owner, const QStringList &printList);
    TViewPunchReport *Report() const { return ViewReport; }
    // Rebuilds the cards from one chooser answer and shows them from the top.
    void ChangeCard(const QString &answer);

    TbtChange *btChange = nullptr;

private:
    TViewPunchReport *ViewReport = nullptr;
};

// A new control cards window of the print list, shown.
Tfm_punch *ShowPunchCardsForList(const QStringList &printList);
// The hidden commands' cards: the print list of PunchCardsPrintList(mode).
Tfm_punch *ShowPunchCards(int mode);

// Installs the example card of the course options.
void InstallPunchCardExample();
