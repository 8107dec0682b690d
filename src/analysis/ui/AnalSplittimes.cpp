/*
 * Shows the runners of one class on one leg, sorted by leg time, in a window that can stay open
 * beside the map. A choice of class passes through three steps in a fixed order: FillRunList gets
 * the runs, FillLegList offers the legs of the class's course, and FillGrid turns runs and leg
 * into rows. The steps read records into the shared buffers ClassBuf, CourseBuf and WorkCourse, so
 * each reads what it needs again and does not rely on what the last one left there. FollowStage
 * repeats the work when the current stage has changed.
 */
#include "analysis/ui/AnalSplittimes.h"

#include "analysis/LegSplitTimes.h"
#include "analysis/ui/Simulation.h"
#include "common/SubLan.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/WorkCourse.h"
#include "data/ui/SelectRunners.h"
#include "maps/ui/Map_form.h"
#include "reports/WebNames.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// A QPointer turns null by itself when its window is destroyed, so nobody has to clear it on
// close. Closing an older window does not touch it; closing the newest leaves it null, even if
// older windows are still open.
QPointer<TFAnalSplittimes> &newestWindow()
{
    static QPointer<TFAnalSplittimes> window;
    return window;
}

// Item data of column 2: the flag's file, empty when there is none.
constexpr int FlagRole = Qt::UserRole + 1;

// Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor colourOf(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// A row's colour under its text and the country's flag over column 2; a selected white row
// keeps the selection's look.
class TLegCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints in layers: fill, text, then the flag, which therefore covers the country text of
    // column 2. Column 0, the row number, is left to the standard painting.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        // FillGrid sets a background only on rows that have a colour, so an invalid value here
        // means a plain white row.
        const QVariant background = index.data(Qt::BackgroundRole);
        const bool white = !background.isValid();
        // A coloured row keeps its colour even when selected, so the link to the runner's trail is
        // not lost under the selection.
        if (index.column() == 0 || ((option.state & QStyle::State_Selected) && white)) {
            QStyledItemDelegate::paint(painter, option, index);
        } else {
            // The text colour follows the grey value of the fill. Pure blue has a grey value of
            // 39, below 128, so its text is white; on a white row the text is black.
            const QColor fill = white ? QColor(Qt::white) : background.value<QColor>();
            painter->fillRect(option.rect, fill);
            // Black on a trail's blue or navy could hardly be read.
            painter->setPen(qGray(fill.rgb()) < 128 ? Qt::white : Qt::black);
            painter->setFont(option.font);
            painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(Qt::DisplayRole).toString());
        }
        const QString flag = index.data(FlagRole).toString();
        if (index.column() == 2 && !flag.isEmpty()) {
            // The picture is stretched to the whole cell. If the file cannot be read as an image,
            // the country text painted before stays visible.
            const QImage image(flag);
            if (!image.isNull()) painter->drawImage(option.rect, image);
        }
    }
};

} // namespace

TFAnalSplittimes::TFAnalSplittimes(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FAnalSplittimes"));
    // Closing destroys the window, which is also what empties the pointer behind
    // LegSplittimesWindow. Callers must not keep a plain pointer beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(LangText("Mezičasy na úseku (k postupům)", "Leg split-times (for routes)"));
    cbClass = new QComboBox(this);
    cbClass->setObjectName(QStringLiteral("cbClass"));
    cbNumber = new QComboBox(this);
    cbNumber->setObjectName(QStringLiteral("cbNumber"));
    chbRoutes = new QCheckBox(
        LangText("Jen závodníky se zobrazeným postupem", "Competitors with displayed route only"),
        this);
    chbRoutes->setObjectName(QStringLiteral("chbRoutes"));
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // A plain window: the hint stays as it is.
    TrackBar1->setToolTip(QStringLiteral("Font size"));
    TrackBar1->setRange(8, 36);
    TrackBar1->setValue(8);
    sgComp = new QTableWidget(0, 4, this);
    sgComp->setObjectName(QStringLiteral("sgComp"));
    sgComp->horizontalHeader()->hide();
    sgComp->verticalHeader()->hide();
    // The widths set here hold whatever the style's font makes the smallest section.
    sgComp->horizontalHeader()->setMinimumSectionSize(1);
    sgComp->verticalHeader()->setMinimumSectionSize(1);
    sgComp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgComp->setItemDelegate(new TLegCellDelegate(sgComp));
    sgComp->setFont(QFont(QStringLiteral("Arial"), 8));
    const int widths[] = {25, 40, 30, 146};
    for (int c = 0; c < 4; ++c)
        sgComp->setColumnWidth(c, widths[c]);

    auto *top = new QHBoxLayout;
    top->addWidget(cbClass);
    top->addWidget(cbNumber);
    top->addWidget(TrackBar1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chbRoutes);
    layout->addWidget(sgComp, 1);

    // With an animation open the window starts without moving the map. Picking a leg by hand
    // switches the framing on, see cbNumberChange.
    ZoomToLeg = SimulationWindow() == nullptr;
    // Set before the lists are filled, so that FollowStage can later tell which stage they belong
    // to.
    listStage = CurrentStage;
    // Filled before the signals are connected; the first load is the single explicit cbClassChange
    // call at the end, when every widget and handler is in place.
    FillClassCombo(cbClass, QString());
    connect(cbClass, &QComboBox::currentIndexChanged, this, [this] { cbClassChange(); });
    // FillLegList empties and refills this box, which changes its index on the way. Without the
    // flag each such change would count as the user's choice, switch the map framing on and fill
    // the grid from a half-built list.
    connect(cbNumber, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling) cbNumberChange();
    });
    connect(chbRoutes, &QCheckBox::clicked, this, [this] { chbRoutesClick(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    cbClassChange();
}

// The legs are filled anew because another class may run another course, so the choice returns to
// leg 1.
void TFAnalSplittimes::cbClassChange()
{
    FillRunList(true);
}

bool TFAnalSplittimes::FollowStage()
{
    if (listStage == CurrentStage) return false;
    listStage = CurrentStage;
    // The class name is passed on so that the same class can be selected again if the new stage
    // has it.
    FillClassCombo(cbClass, cbClass->currentText());
    // The runs shown were the other stage's: their splits there are not this stage's legs.
    RunList.clear();
    if (FindClassId(cbClass->currentText()) > 0) {
        FillRunList(true);
    } else {
        // FillRunList returns at once when the class is not found, so this branch must clear the
        // window itself: the cleared RunList leaves no runs to show, and the leg list falls back
        // to the single leg 1.
        FillLegList();
        FillGrid();
    }
    return true;
}

// Qt sends this event both when the window becomes active and when it stops being so;
// isActiveWindow keeps the first case. FollowStage returns at once if the stage is the same, so
// ordinary switching between windows costs nothing.
void TFAnalSplittimes::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Back from the main window, where the stage may have been switched.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FollowStage();
}

void TFAnalSplittimes::chbRoutesClick()
{
    // The course is the same, so the leg list is kept and the user stays on the chosen leg.
    FillRunList(false);
}

void TFAnalSplittimes::cbNumberChange()
{
    // A leg picked by hand is to be seen on the map, even if the window was opened beside an
    // animation with framing off. It stays on for later refills too.
    ZoomToLeg = true;
    if (cbNumber->currentText().toInt() != 0) FillGrid();
}

// Derives font, row height, column widths and window width from the one slider value, so the
// columns and the window grow with the text.
void TFAnalSplittimes::TrackBar1Change()
{
    const TLegGridMetrics m = LegGridMetrics(TrackBar1->value());
    QFont font = sgComp->font();
    font.setPointSize(std::max(8, TrackBar1->value()));
    sgComp->setFont(font);
    sgComp->verticalHeader()->setMinimumSectionSize(1);
    // The default height serves rows that a later FillGrid adds; the loop below sets those already
    // there.
    sgComp->verticalHeader()->setDefaultSectionSize(m.RowHeight);
    for (int r = 0; r < sgComp->rowCount(); ++r)
        sgComp->setRowHeight(r, m.RowHeight);
    for (int c = 0; c < 4; ++c)
        sgComp->setColumnWidth(c, m.ColumnWidths[c]);
    // Only the width follows the font; the height stays as the user left it.
    resize(m.WindowWidth, height());
}

// Without a valid class it returns before touching anything, and the old rows stay. The leg list
// must come before the grid, because FillGrid takes the leg from the box.
void TFAnalSplittimes::FillRunList(bool refillLegs)
{
    const int32_t classId = FindClassId(cbClass->currentText());
    if (classId <= 0) return;
    RunList = LegRunList(classId, chbRoutes->isChecked());
    if (refillLegs) FillLegList();
    FillGrid();
}

// A course with n controls has n + 1 legs, the last one leading to the finish: 12 controls give
// legs 1 to 13. If the class, the stage or the course cannot be found, the count stays 0 and leg 1
// alone is offered.
void TFAnalSplittimes::FillLegList()
{
    int controls = 0;
    const int32_t classId = FindClassId(cbClass->currentText());
    // The order of the tests matters: ClassBuf is valid only after its record was read, and the
    // stage must be checked before it is used as an index.
    if (classId > 0 && ReadRecordById(rkClass, classId) && IsValidStage(CurrentStage)
        && ClassBuf.Course[CurrentStage] > 0
        && ReadRecordById(rkCourse, ClassBuf.Course[CurrentStage]))
        controls = std::max(0, int(CourseBuf.Controls));
    FFilling = true;
    cbNumber->clear();
    for (int n = 1; n <= controls + 1; ++n)
        cbNumber->addItem(QString::number(n));
    cbNumber->setCurrentIndex(0);
    FFilling = false;
}

// First frames the leg on the map if that is wanted, then rebuilds the rows. A class or course
// that cannot be loaded skips the framing but not the rows.
void TFAnalSplittimes::FillGrid()
{
    const int leg = cbNumber->currentText().toInt();
    if (ZoomToLeg && leg > 0 && MapForm) {
        const int32_t classId = FindClassId(cbClass->currentText());
        if (classId > 0 && ReadRecordById(rkClass, classId) && IsValidStage(CurrentStage)) {
            // Leg n runs from position n - 1 to position n of the loaded course, so leg 3 takes
            // the codes at 2 and 3. The comparison with SequencePositions keeps the higher index
            // inside the array.
            const int courseId = ClassBuf.Course[CurrentStage];
            if (courseId > 0 && LoadWorkCourse(false, true, courseId, 0, 0, 0, 0, 0)
                && leg < SequencePositions)
                ZoomMapToLeg(*MapForm, WorkCourse.CodesByNumber[size_t(leg - 1)],
                    WorkCourse.CodesByNumber[size_t(leg)]);
        }
    }
    RowList = LegRowLines(RunList, leg);
    // Stays empty while no animation is open and is then passed as nullptr, which LegRowColour can
    // tell from an open animation whose list is empty.
    std::optional<QList<int32_t>> animated;
    if (SimulationWindow()) animated = AnimatedCompetitors(RunList);
    // With no line one empty row.
    const int rows = std::max(1, int(RowList.size()));
    // Clearing comes first because one row remains even when there are no lines; the loop then
    // writes nothing, and that row would still show the previous leg's first runner.
    sgComp->clearContents();
    sgComp->setRowCount(rows);
    for (int r = 0; r < RowList.size(); ++r) {
        const TLegRow row = ParseLegRow(RowList.at(r));
        const std::optional<uint32_t> colour
            = LegRowColour(row.CompetitorId, animated ? &*animated : nullptr);
        const QString texts[] = {QString::number(r + 1), row.Time, row.Country, row.Name};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            // Column 0 gets no colour, matching the delegate, which leaves the row number to
            // standard painting.
            if (c > 0 && colour) item->setBackground(colourOf(*colour));
            if (c == 2 && !row.Country.isEmpty())
                item->setData(FlagRole, FindImagesFile(row.Country + QStringLiteral(".bmp")));
            sgComp->setItem(r, c, item);
        }
    }
    sgComp->viewport()->update();
}

TFAnalSplittimes *ShowAnalysisSplittimes()
{
    // No owner: closing one window, or the window that was active, leaves the others.
    auto *window = new TFAnalSplittimes(nullptr);
    // Without an owner it would be a main window of its own and keep the program running
    // after the main window has closed.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    // From here on LegSplittimesWindow returns this window. Earlier ones stay open and keep
    // working but can no longer be reached through it.
    newestWindow() = window;
    window->show();
    return window;
}

TFAnalSplittimes *LegSplittimesWindow()
{
    return newestWindow().data();
}
