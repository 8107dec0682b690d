#include "net/ui/ShowSplits.h"

#include "common/Fonts.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryShared.h"
#include "maps/CourseOverprintCourse.h"
#include "maps/ui/Map_form.h"

#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace {

QFont listFont()
{
    QFont font(PortableFontFamily(TextFontName));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// The background of the lines of the latest records.
const QColor NewLineColor(255, 255, 160);

void installBeep()
{
    SetLiveBeep([] { QApplication::beep(); });
}

// A picture file into the label; a missing one leaves it blank.
void showPicture(QLabel *label, const QString &file)
{
    label->setPixmap(file.isEmpty() ? QPixmap() : QPixmap(file));
}

} // namespace

// ---- Live results

TFShowSplits::TFShowSplits(const TLiveRequest &request, QWidget *parent)
    : TKBXForm(parent), TLiveResults(request)
{
    setObjectName(QStringLiteral("FShowSplits"));
    setWindowTitle(LangText("Divácké výsledky - PŘEDBĚŽNÉ", "Spectator results - PRELIMINARY"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    installBeep();

    auto *layout = new QGridLayout(this);
    lbKat = new QLabel(ClassName, this);
    lbKat->setObjectName(QStringLiteral("lbKat"));
    QFont big = lbKat->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lbKat->setFont(big);
    layout->addWidget(lbKat, 0, 0);
    lbKon = new QLabel(ControlCaption, this);
    lbKon->setObjectName(QStringLiteral("lbKon"));
    lbKon->setFont(big);
    layout->addWidget(lbKon, 0, 1);
    chbAlwaysTop = new QCheckBox(LangText("Vždy nahoře", "Always on top"), this);
    chbAlwaysTop->setObjectName(QStringLiteral("chbAlwaysTop"));
    layout->addWidget(chbAlwaysTop, 0, 2);
    auto *limitLabel = new QLabel(QStringLiteral("Limit"), this);
    layout->addWidget(limitLabel, 0, 3);
    seLimit = new QSpinBox(this);
    seLimit->setObjectName(QStringLiteral("seLimit"));
    seLimit->setRange(0, 999);
    layout->addWidget(seLimit, 0, 4);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(listFont());
    // Every line has the same font: the list need not measure each one.
    ListBox1->setUniformItemSizes(true);
    layout->addWidget(ListBox1, 1, 0, 3, 3);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(120, 150);
    Image1->setScaledContents(true);
    layout->addWidget(Image1, 1, 3, 1, 2);
    imFlag = new QLabel(this);
    imFlag->setObjectName(QStringLiteral("imFlag"));
    imFlag->setFixedSize(60, 40);
    imFlag->setScaledContents(true);
    layout->addWidget(imFlag, 2, 3, 1, 2);
    lbClub = new QLabel(this);
    lbClub->setObjectName(QStringLiteral("lbClub"));
    lbClub->hide();
    layout->addWidget(lbClub, 3, 3, 1, 2);

    FMarkTimer = new QTimer(this);
    FMarkTimer->setSingleShot(true);
    connect(FMarkTimer, &QTimer::timeout, this, &TFShowSplits::paintMarks);

    FormCreate();
    // Wide enough for a whole line beside the photo: a place of four digits, a club text of
    // three letters, the name and the run id.
    const QFontMetrics metrics(ListBox1->font());
    const int lineWidth
        = metrics.horizontalAdvance(QString(4 + 1 + 6 + 1 + 3 + 1 + 40 + 2 + 6 + 1, u'0'));
    const int frame = 2 * ListBox1->frameWidth()
        + ListBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int column = 0; column < 3; ++column)
        layout->setColumnStretch(column, 1);
    resize(lineWidth + frame + Image1->width() + 3 * layout->horizontalSpacing()
            + layout->contentsMargins().left() + layout->contentsMargins().right(),
        qMax(sizeHint().height(), 400));

    connect(seLimit, &QSpinBox::valueChanged, this, [this](int value) { Limit = value; });
    connect(chbAlwaysTop, &QCheckBox::toggled, this, [this](bool on) { AlwaysOnTop = on; });
    LoadLiveResults();
}

void TFShowSplits::LinesChanged()
{
    // A minimized window shows nothing: its list is filled once when it comes back, not redrawn
    // for every record meanwhile. A live screen with several windows minimizes all but the
    // latest one, which would otherwise redraw every list many times a second at a busy finish.
    if (isMinimized()) {
        FListBehind = true;
        return;
    }
    fillList();
}

void TFShowSplits::changeEvent(QEvent *event)
{
    TKBXForm::changeEvent(event);
    // Sent at once when the window is shown normal again, before it draws.
    if (event->type() == QEvent::WindowStateChange && FListBehind && !isMinimized()) fillList();
}

void TFShowSplits::fillList()
{
    FListBehind = false;
    ListBox1->clear();
    FMarkedRows.clear();
    ListBox1->addItems(Lines);
    paintMarks();
    if (Selected >= 0) ListBox1->setCurrentRow(Selected);
}

void TFShowSplits::paintMarks()
{
    const qint64 now = LiveClockMs();
    QList<int> rows = MarkedRows(now);
    // A list behind its lines is marked anew when it is filled.
    if (FListBehind) rows.clear();
    // A background only: the lines keep one size, so the list lays them out without measuring
    // each one.
    for (int row : std::as_const(FMarkedRows)) {
        if (QListWidgetItem *item = ListBox1->item(row)) item->setBackground(QBrush());
    }
    for (int row : rows) {
        if (QListWidgetItem *item = ListBox1->item(row)) item->setBackground(NewLineColor);
    }
    FMarkedRows = rows;
    const qint64 next = NextMarkEnd();
    if (next > 0)
        FMarkTimer->start(int(std::clamp<qint64>(next - now, 1, 60000)));
    else
        FMarkTimer->stop();
}

void TFShowSplits::RecordShown(const TLiveShown &shown)
{
    showPicture(Image1, shown.Pictures.Photo);
    showPicture(imFlag, shown.Pictures.Flag);
    lbClub->setText(shown.ClubText);
    lbClub->show();
    if (shown.BringForward) bringForward();
    if (StartupOptions.SpeakerShowMap) showOnMap();
}

void TFShowSplits::bringForward()
{
    if (!AlwaysOnTop) {
        for (TLiveResults *other : LiveResultsWindows()) {
            auto *w = dynamic_cast<TFShowSplits *>(other);
            if (w && w != this && !w->AlwaysOnTop) w->showMinimized();
        }
        if (const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
            move(10, main->height() - height() - 20);
    }
    showNormal();
    raise();
}

void TFShowSplits::showOnMap()
{
    // During a print run the drawing routines belong to the printer.
    if (!MapForm || !MapForm->MapPaintEnabled) return;
    if (!SeekControl(CurrentStage, ControlCode)) return;
    MapForm->CenterOn(MapForm->Zoom, ControlBuf.X, ControlBuf.Y);
    DrawCourse(CourseId, 0, SelectedCourseColor, false);
}

TFShowSplits *ShowSpectatorResults(QWidget *parent)
{
    TLiveRequest request;
    if (!AskLiveRequest(request)) return nullptr;
    auto *w = new TFShowSplits(request, parent);
    w->show();
    return w;
}

// ---- Spectator control

TFSpectControl::TFSpectControl(int code, QWidget *parent)
    : TKBXForm(parent), TSpectatorControl(code)
{
    setObjectName(QStringLiteral("FSpectControl"));
    setWindowTitle(LangText("Divácká kontrola", "Spectator control"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    installBeep();

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lbCode = new QLabel(QString::number(code), this);
    lbCode->setObjectName(QStringLiteral("lbCode"));
    QFont big = lbCode->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lbCode->setFont(big);
    top->addWidget(lbCode);
    chbAllControls = new QCheckBox(LangText("Všechny kontroly", "All controls"), this);
    chbAllControls->setObjectName(QStringLiteral("chbAllControls"));
    top->addWidget(chbAllControls);
    top->addStretch(1);
    layout->addLayout(top);
    lbName = new QLabel(this);
    lbName->setObjectName(QStringLiteral("lbName"));
    lbName->setFont(listFont());
    layout->addWidget(lbName);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(listFont());
    layout->addWidget(ListBox1, 1);

    FormCreate();
    connect(chbAllControls, &QCheckBox::toggled, this, [this](bool on) {
        AllControls = on;
        lbCode->setVisible(!on);
    });
}

TFSpectControl::~TFSpectControl()
{
    QApplication::beep();
}

void TFSpectControl::LineAdded(const QString &line)
{
    ListBox1->addItem(line);
    lbName->setText(line);
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

TFSpectControl *ShowSpectatorControl(QWidget *parent)
{
    const int code = AskControlCode(LangText("Divácká kontrola", "Spectator control"));
    if (code == 0) return nullptr;
    auto *w = new TFSpectControl(code, parent);
    w->show();
    return w;
}
