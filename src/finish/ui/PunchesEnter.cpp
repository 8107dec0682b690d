/*
 * Lets the user mark on a grid which controls of a course a paper card shows as punched. The
 * dialog owns the TPunchEntry with the marks; the grid widget holds none itself and reads them
 * through its reference to the dialog whenever it paints. A mouse press goes from the grid's pixel
 * test to the dialog, which flips the mark, refreshes the points label and asks for a repaint. The
 * entry is applied only after the dialog was accepted.
 */
#include "finish/ui/PunchesEnter.h"

#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"
#include "courses/PunchPattern.h"
#include "finish/ui/FZavodnik.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFPunchesEnter::TFPunchesEnter(int32_t cardNo, int cardUse, QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FPunchesEnter"));
    setWindowTitle(LangText("Průkaz", "Card") + QLatin1Char(' ') + QString::number(cardNo));
    // The entry must be open before the grid is built: the grid's constructor fixes its size from
    // Entry.Columns() and Entry.Rows(), and nothing here resizes it later.
    Entry.Open(cardNo, cardUse);

    auto *layout = new QVBoxLayout(this);
    DrawGrid1 = new TPunchEntryGrid(*this);
    DrawGrid1->setObjectName(QStringLiteral("DrawGrid1"));
    layout->addWidget(DrawGrid1, 1, Qt::AlignLeft | Qt::AlignTop);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btAll = button("btAll", LangText("Vše", "All"));
    btNone = button("btNone", LangText("Žádný", "None"));
    buttons->addStretch(1);
    btOK = button("btOK", QStringLiteral("OK"));
    btCancel = button("btCancel", LangText("Storno", "Cancel"));
    layout->addLayout(buttons);

    connect(btAll, &QPushButton::clicked, this, &TFPunchesEnter::btAllClick);
    connect(btNone, &QPushButton::clicked, this, &TFPunchesEnter::btNoneClick);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    showPoints();
    TKBXForm::FormCreate();
}

void TFPunchesEnter::DrawGrid1MouseDown(int col, int row)
{
    if (col < 1 || col > Entry.Columns() || row < 1 || row > Entry.Rows()) return;
    if (!Entry.Toggle(PunchEntryCell(col, row, Entry.Columns()))) return;
    showPoints();
    DrawGrid1->update();
}

void TFPunchesEnter::btAllClick()
{
    Entry.MarkAll(true);
    showPoints();
    DrawGrid1->update();
}

void TFPunchesEnter::btNoneClick()
{
    Entry.MarkAll(false);
    showPoints();
    DrawGrid1->update();
}

void TFPunchesEnter::showPoints()
{
    Label1->setText(
        LangText("Bodů", "Points") + QStringLiteral(": ") + QString::number(Entry.Points()));
}

// ---- TPunchEntryGrid

TPunchEntryGrid::TPunchEntryGrid(TFPunchesEnter &form) : QWidget(&form), FForm(form)
{
    setFixedSize(sizeHint());
}

QSize TPunchEntryGrid::sizeHint() const
{
    // Each cell brings the line on its left and top, and one more line closes the grid: 5 columns
    // need 5 * 32 + 2 = 162 pixels.
    const int step = CellSize + LineWidth;
    return {FForm.Entry.Columns() * step + LineWidth, FForm.Entry.Rows() * step + LineWidth};
}

QRect TPunchEntryGrid::CellRect(int col, int row) const
{
    const int step = CellSize + LineWidth;
    return {LineWidth + (col - 1) * step, LineWidth + (row - 1) * step, CellSize, CellSize};
}

// The line to the left of or above a cell counts as part of it: with a step of 32, x = 33 gives
// column 2, though that cell is painted from x = 34. The closing line gives a number one too high
// and so false; col and row are overwritten even then.
bool TPunchEntryGrid::CellAt(const QPoint &point, int &col, int &row) const
{
    const int step = CellSize + LineWidth;
    // Integer division rounds toward zero, so without this test x = -5 would count as column 1.
    if (point.x() < 0 || point.y() < 0) return false;
    col = point.x() / step + 1;
    row = point.y() / step + 1;
    return col <= FForm.Entry.Columns() && row <= FForm.Entry.Rows();
}

void TPunchEntryGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The lines are never drawn: they are what stays visible of this background between the white
    // cells.
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    for (int row = 1; row <= FForm.Entry.Rows(); ++row)
        for (int col = 1; col <= FForm.Entry.Columns(); ++col)
            DrawGrid1DrawCell(painter, col, row);
}

void TPunchEntryGrid::DrawGrid1DrawCell(QPainter &painter, int col, int row)
{
    const QRect cell = CellRect(col, row);
    painter.fillRect(cell, Qt::white);
    const int p = PunchEntryCell(col, row, FForm.Entry.Columns());
    // A cell beyond the course, or of a point that is no control of the stage, stays empty.
    if (p > FForm.Entry.ControlCount() || !FForm.Entry.HasControl(p)) return;
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(Qt::blue);
    const QFontMetrics metrics(font);
    // drawText() takes the baseline; adding the ascent lets the calls below give the top edge of
    // the text.
    const auto text
        = [&](int x, int y, const QString &s) { painter.drawText(x, y + metrics.ascent(), s); };
    text(cell.left(), cell.top(), QString::number(p));
    text(cell.right() - 13, cell.top(), QString::number(FForm.Entry.Code(p)));
    text(cell.right() - 13, cell.bottom() - 13, QString::number(FForm.Entry.ScorePoints(p)));
    DrawPunchPattern(
        cell.left(), cell.top(), FForm.Entry.PatternName(p), CellSize, CellSize, true, painter);
    if (FForm.Entry.Marked(p)) {
        painter.setPen(QPen(Qt::red, 2));
        // The centre of a 30 pixel cell lies at offset 14, so the cross runs from offset 5 to 24
        // and leaves 5 pixels free on each side.
        const QRect cross(cell.center().x() - 9, cell.center().y() - 9, 20, 20);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }
    painter.restore();
}

void TPunchEntryGrid::mousePressEvent(QMouseEvent *event)
{
    int col = 0;
    int row = 0;
    // Qt's default double-click handler calls this one too, so a double click flips a mark twice
    // and leaves it as it was.
    if (CellAt(event->position().toPoint(), col, row)) FForm.DrawGrid1MouseDown(col, row);
}

// ---- Entry

double ShowPunchesEnter(int32_t cardNo, int cardUse, QWidget *parent)
{
    TFPunchesEnter form(cardNo, cardUse, parent);
    if (form.exec() != QDialog::Accepted) return -1;
    return form.Entry.Apply();
}

void InstallPunchesEnter()
{
    SetPunchesEnter([](int32_t cardNo, int cardUse) {
        return ShowPunchesEnter(cardNo, cardUse, DialogParent());
    });
}
