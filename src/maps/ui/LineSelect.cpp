/*
 * Puts up two small dialogs for the map's tool bar. One is a frameless popup of kind buttons: a
 * click leaves its number in Choice and closes the popup, and ChooseLineKind then turns that
 * number into the line and area style of the shared NewLineStyle. The other lists the runners'
 * routes, taken once when the dialog is built. Its selection is read back and stored after OK, and
 * the map is then redrawn without a selection.
 */
#include "maps/ui/LineSelect.h"

#include "common/SubLan.h"
#include "data/Def_Zav.h"
#include "data/LineRecord.h"
#include "maps/CourseBar.h"
#include "maps/LineObjects.h"
#include "maps/ui/FLineType.h"
#include "maps/ui/Map_form.h"
#include "maps/ui/ToolMap.h"

#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The look of each line kind, small, for its button.
QIcon lineKindIcon(int kind)
{
    // Transparent ground lets the button's own colour show through. A kind without a case, such as
    // 5, gets an empty icon.
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor purple(200, 0, 200);
    switch (kind) {
    case 1:
        p.setPen(QPen(purple, 2, Qt::DashLine));
        p.drawLine(2, 15, 16, 3);
        break;
    case 2:
        p.setPen(QPen(purple, 1.5));
        p.drawLine(2, 9, 16, 9);
        // Small crosses centred at x = 4, 9 and 14 on the horizontal line.
        for (int x = 4; x <= 14; x += 5) {
            p.drawLine(x - 2, 6, x + 2, 12);
            p.drawLine(x - 2, 12, x + 2, 6);
        }
        break;
    case 3:
        p.setPen(QPen(purple, 1));
        // The strokes start left of the pixmap and run past its right edge so that the corners are
        // hatched too; d = -14 gives (-12, 16) to (2, 2). The pixmap clips what lies outside.
        for (int d = -14; d <= 14; d += 4)
            p.drawLine(2 + d, 16, 16 + d, 2);
        break;
    case 4:
        p.setPen(QPen(purple, 2));
        p.drawRect(3, 3, 12, 12);
        break;
    case 6:
        p.setPen(QPen(purple, 1));
        for (int d = -14; d <= 14; d += 4) {
            p.drawLine(2 + d, 16, 16 + d, 2);
            p.drawLine(2 + d, 2, 16 + d, 16);
        }
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

} // namespace

TFLineSelect::TFLineSelect(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FLineSelect"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(104, 47);
    struct TKind
    {
        QToolButton *TFLineSelect::*Field;
        int X, Y;
        const char *Czech, *English;
    };
    // The place in this table is the kind number: the first row becomes button sb1, icon 1 and
    // Choice 1. Reordering rows would change what ChooseLineKind makes of a click.
    const TKind kinds[] = {
        {&TFLineSelect::sb1, 0, 0, "Postup", "Route"},
        {&TFLineSelect::sb2, 24, 0, "Zakázaný postup", "Forbidden route"},
        {&TFLineSelect::sb3, 0, 24, "Zakázaný prostor", "Out-of-bounds area"},
        {&TFLineSelect::sb4, 48, 0, "Nebezpečná oblast", "Dangerous area"},
        {&TFLineSelect::sb5, 72, 24, "Zvolit", "Detail"},
        {&TFLineSelect::sb6, 24, 24, "Nepřekonatelná hranice", "Uncrossable boundery"},
    };
    int number = 1;
    for (const TKind &k : kinds) {
        auto *b = new QToolButton(this);
        this->*k.Field = b;
        b->setObjectName(QStringLiteral("sb%1").arg(number));
        b->setAutoRaise(true);
        b->setGeometry(k.X, k.Y, 23, 22);
        b->setIcon(lineKindIcon(number));
        b->setToolTip(LangText(QString::fromUtf8(k.Czech), QString::fromUtf8(k.English)));
        // The number is captured by value, so each button keeps its own although the loop counts
        // on.
        connect(b, &QToolButton::clicked, this, [this, number] {
            Choice = number;
            accept();
        });
        ++number;
    }
    // Hidden but still counted, so the button after it keeps the number 6.
    sb5->hide();
}

bool ChooseLineKind()
{
    TFLineSelect chooser(ToolMap);
    // Under the bar's line button, right edges aligned.
    if (ToolMap && ToolMap->sbLineAdd->isVisible()) {
        const QWidget *button = ToolMap->sbLineAdd;
        const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
        // A button whose lower right corner is at (500, 80) puts the 104 wide popup at (396, 95).
        chooser.move(corner.x() - chooser.width(), corner.y() + 15);
    }
    // The result of exec is not needed: Choice stays 0 when the popup is closed without a click,
    // and 0 leads to the default branch below.
    chooser.exec();
    switch (chooser.Choice) {
    case 1:
        NewLineStyle.LineStyle = lsDashed;
        NewLineStyle.AreaStyle = asNone;
        break;
    case 2:
        NewLineStyle.LineStyle = lsCrossing;
        NewLineStyle.AreaStyle = asNone;
        break;
    case 3:
        NewLineStyle.LineStyle = lsNone;
        NewLineStyle.AreaStyle = asHatching;
        break;
    case 4:
        NewLineStyle.LineStyle = lsFull;
        NewLineStyle.AreaStyle = asNone;
        break;
    case 6:
        NewLineStyle.LineStyle = lsNone;
        NewLineStyle.AreaStyle = asCrossHatching;
        break;
    case 5:
        // The dialog edits NewLineStyle in place; the empty function means that no map redraw is
        // asked for.
        EditLineProperties(NewLineStyle, {}, ToolMap);
        break;
    default:
        // Closing without a choice keeps the style.
        break;
    }
    return true;
}

// The header only declares the item type, so the list is held by pointer and freed in the
// destructor, where the type is complete.
TFSelectRoutes::TFSelectRoutes(QWidget *parent)
    : TKBXForm(parent), Items(new QList<TShownRouteItem>(ShownRouteItems()))
{
    setObjectName(QStringLiteral("FSelectRoutes"));
    setWindowTitle(LangText("Zobrazit postupy závodníků", "Show runners routes"));
    auto *layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    ListBox1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(ListBox1);
    auto *buttons = new QDialogButtonBox(this);
    // The action role neither accepts nor rejects, so these two buttons change the selection and
    // leave the dialog open.
    auto *all = buttons->addButton(LangText("Vše", "All"), QDialogButtonBox::ActionRole);
    all->setObjectName(QStringLiteral("btAll"));
    auto *none = buttons->addButton(LangText("Nic", "Nothing"), QDialogButtonBox::ActionRole);
    none->setObjectName(QStringLiteral("btNothing"));
    buttons->addButton(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancel = buttons->addButton(LangText("Storno", "Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    layout->addWidget(buttons);
    connect(all, &QPushButton::clicked, ListBox1, &QListWidget::selectAll);
    connect(none, &QPushButton::clicked, ListBox1, &QListWidget::clearSelection);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (const TShownRouteItem &route : std::as_const(*Items)) {
        auto *item = new QListWidgetItem(route.Text, ListBox1);
        // The id travels as item data, so a long name cannot shift it.
        item->setData(Qt::UserRole, route.LineId);
        // Selecting works only on an item that is already in a list; the constructor above has put
        // it there.
        item->setSelected(route.Shown);
    }
    resize(352, 371);
}

TFSelectRoutes::~TFSelectRoutes()
{
    delete Items;
}

// Builds two parallel lists, where shown[i] belongs to items[i]. Only the line id is filled in,
// read from the item data. With nothing selected each route is passed on as not shown.
int TFSelectRoutes::StoreChoice()
{
    QList<TShownRouteItem> items;
    QList<bool> shown;
    for (int i = 0; i < ListBox1->count(); ++i) {
        const QListWidgetItem *item = ListBox1->item(i);
        TShownRouteItem route;
        route.LineId = item->data(Qt::UserRole).toInt();
        items.append(route);
        shown.append(item->isSelected());
    }
    return StoreShownRoutes(items, shown);
}

void SelectShownRoutes()
{
    TFSelectRoutes dialog(ToolMap);
    if (dialog.exec() != QDialog::Accepted) return;
    dialog.StoreChoice();
    if (MapForm) {
        // The selected object may be a route that has just been hidden, so the selection goes
        // before the redraw.
        MapForm->ClearSelection(0);
        MapForm->RedrawMap();
    }
}
