#pragma once
// The leg split-times window: for one leg of one class the competitors by their leg time, with
// the flag of their country, to be read beside the map. It can frame the leg on the map, keep to
// the competitors whose routes the map shows, and the animation drives it from leg to leg.
// Each ShowAnalysisSplittimes makes a new window; LegSplittimesWindow follows the newest while
// it exists, and closing an older one leaves it alone.

#include <QtWidgets/QWidget>

class QCheckBox;
class QComboBox;
class QSlider;
class QTableWidget;

class TFAnalSplittimes : public QWidget
{
    Q_OBJECT
public:
    explicit TFAnalSplittimes(QWidget *parent = nullptr);

    void cbClassChange();
    // The lists hold the classes, runs and legs of one stage. When the event's current stage is
    // another, they are filled anew for it, the class kept where it runs there too; false when
    // nothing changed. Coming back to the window and the animation's Play follow.
    bool FollowStage();
    void chbRoutesClick();
    void cbNumberChange();
    void TrackBar1Change();
    // The runs of the class (or of the shown routes) anew; with `refillLegs` the leg list too.
    void FillRunList(bool refillLegs);
    void FillLegList();
    void FillGrid();

    QComboBox *cbClass;
    QComboBox *cbNumber;
    QCheckBox *chbRoutes;
    QSlider *TrackBar1;
    QTableWidget *sgComp;

    // Record ids of the runs shown, as texts; the animation sets them too.
    QStringList RunList;
    // The row lines of the grid, sorted by leg time.
    QStringList RowList;
    // Every refill of the grid also frames the leg on the map.
    bool ZoomToLeg = false;

protected:
    void changeEvent(QEvent *event) override;

private:
    bool FFilling = false;
    // The stage the class, run and leg lists were filled for.
    int32_t listStage = 0;
};

// Opens a new window, shown.
TFAnalSplittimes *ShowAnalysisSplittimes();
// The newest window while it exists, else nullptr (the window is open exactly then).
TFAnalSplittimes *LegSplittimesWindow();
