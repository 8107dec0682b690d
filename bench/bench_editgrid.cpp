/*
 * Measures how long a grid of 25,000 competitors takes to fill and to paint one screenful. Made-up
 * entries are held in a vector, and the grid keeps only a list of text keys, each ending in the
 * index of its entry. Filling rebuilds that list and the row count; painting asks for one cell at
 * a time, and each body cell cuts the index out of its row's key again. Both benchmarks work on a
 * real window, so a QApplication must exist before they run.
 */
#include "common/ui/EditGrid.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QStringBuilder>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Competitors = 25000;

// entries() fills this by position, so the order of the fields matters.
struct TEntry
{
    QString Club;
    QString ClassName;
    QString Name;
    int Card;
    int Start;
};

std::vector<TEntry> entries()
{
    // The fixed seed gives the same entries on every run, which keeps timings comparable. The
    // braced initialiser below evaluates from left to right, so the order of the draws is fixed as
    // well.
    QRandomGenerator random(11);
    const QStringList clubs {"SKOB", "ZBM", "TJN", "LPU", "SJC", "KOA", "VSP", "PHK"};
    const QStringList classes {"H21A", "D21A", "H35", "D35", "H16", "D16", "H12", "D12"};
    const QStringList names {
        "Novák", "Dvořák", "Černý", "Procházka", "Kučera", "Veselá", "Horák", "Němcová"};
    std::vector<TEntry> list;
    list.reserve(Competitors);
    for (int i = 0; i < Competitors; ++i) {
        list.push_back(
            {clubs.at(random.bounded(clubs.size())), classes.at(random.bounded(classes.size())),
                names.at(random.bounded(names.size())) + QLatin1Char(' ') + QString::number(i),
                1000000 + int(random.bounded(8000000)), int(random.bounded(10000))});
    }
    return list;
}

// A competitor grid as the entry windows have it: a row list of sort prefixes and record keys,
// each cell looked up by the row's key.
class TBenchGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    explicit TBenchGrid(QWidget *parent) : TMyEditGrid(parent), FEntries(entries())
    {
        SetColCount(8);
        SetDefaultColWidth(70);
        SetColWidth(3, 180);
        SetColKind(4, ekInteger);
        SetColKind(5, ekDecimal);
        SetColKind(6, ekCheckBox);
        SetColKind(7, ekButton);
        SetColEditable(1, false);
        // Comes last, as it needs FEntries filled and sets the row count. During construction the
        // call reaches this class's own FillGrid().
        FillGrid();
    }

    void FillGrid() override
    {
        SortedList.BeginUpdate();
        SortedList.Clear();
        for (int i = 0; i < int(FEntries.size()); ++i) {
            const TEntry &e = FEntries[size_t(i)];
            // The key is 10 characters of class, 10 of start and 15 of index. Padding on the left
            // makes text order agree with number order: 754 comes before 1200. The index keeps
            // keys distinct when class and start are equal. No class name or start exceeds 10
            // characters, so the index field always begins at position 20.
            SortedList.Add(e.ClassName.leftJustified(10)
                % QString::number(e.Start).rightJustified(10)
                % QString::number(i).rightJustified(15));
        }
        SortedList.EndUpdate();
        // An empty list still leaves one body row under the fixed ones.
        SetRowCount(std::max(1, SortedList.Count()) + FixedRows);
    }
    void GetCellText(int col, int row, QString &text) override
    {
        if (row == 0) {
            static const QStringList heads {
                "", "ID", "Club", "Name", "Card", "Start", "Lent", "Entry"};
            text = heads.value(col);
            return;
        }
        if (col == 0) {
            text = QString::number(row);
            return;
        }
        // A body row can exist without a key, as when BM_FillGrid25000 clears the list and sets
        // two rows; its text is then left untouched.
        if (row - 1 >= SortedList.Count()) return;
        // Row 1 shows list item 0. A key for class H35, start 754 and index 42 yields "42" after
        // trimming, hence FEntries[42].
        const int id = SortedList[row - 1].mid(20).trimmed().toInt();
        const TEntry &e = FEntries[size_t(id)];
        switch (col) {
        case 1:
            text = QString::number(id);
            break;
        case 2:
            text = e.Club;
            break;
        case 3:
            text = e.Name;
            break;
        case 4:
            text = QString::number(e.Card);
            break;
        case 5:
            // A start of 754 is shown as 12.34, and 605 as 10.05 thanks to the zero padding.
            text = QStringLiteral("%1.%2")
                       .arg(e.Start / 60)
                       .arg(e.Start % 60, 2, 10, QLatin1Char('0'));
            break;
        case 6:
            text = e.Card % 3 == 0 ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case 7:
            text = QStringLiteral("Normal");
            break;
        default:
            break;
        }
    }
    // Edits are dropped, so the entries stay as generated.
    void SetCellText(int, int, const QString &) override { }
    void AddRowData() override { }
    void DeleteRowData() override { }
    bool IsCellValid(int) override { return true; }

private:
    std::vector<TEntry> FEntries;
};

struct TBenchWindow
{
    TBenchWindow()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window owns the grid as its Qt parent; the plain pointer is valid only as long as
        // the window lives.
        grid = new TBenchGrid(window.get());
        layout->addWidget(grid);
        window->resize(900, 780); // some 45 rows of 16 pixels
        window->show();
        // Lets the pending show and layout events run, so the grid has its final size before
        // anything is timed.
        QApplication::processEvents();
    }
    std::unique_ptr<QWidget> window;
    TBenchGrid *grid;
};

void BM_FillGrid25000(benchmark::State &state)
{
    TBenchWindow w;
    for (auto _ : state) {
        // The grid arrives already filled, by the constructor or the round before, so it is
        // emptied with the clock stopped and only FillGrid() is timed.
        state.PauseTiming();
        w.grid->SortedList.Clear();
        w.grid->SetRowCount(2);
        QApplication::processEvents();
        state.ResumeTiming();
        w.grid->FillGrid();
    }
    state.counters["rows"] = w.grid->RowCount() - 1;
}
BENCHMARK(BM_FillGrid25000)->Unit(benchmark::kMillisecond);

void BM_PaintScreenOf25000(benchmark::State &state)
{
    TBenchWindow w;
    // Starts painting in the middle of the list, at rows with real entries behind them.
    w.grid->SetTopRow(12000);
    QApplication::processEvents();
    QImage image(w.grid->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Paints into the image directly, within the call, so no event loop is needed in the timed
        // part.
        w.grid->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows shown"] = w.grid->VisibleRowCount();
}
BENCHMARK(BM_PaintScreenOf25000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Windows are painted without a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is built, so the variable has to be set
    // before it.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_editgrid.moc"
