/*
 * Shows competitors' photos with flags and country codes in a small window that stays on top, of
 * which facesWindow holds the current instance. ShowCompetitorFace creates the window when the
 * pointer is null and passes the slot on to ShowFace, which picks the pictures. Closing clears the
 * pointer at once, while the object itself is deleted later, so the next call builds a new window.
 */
#include "analysis/ui/AnalFaces.h"

#include "common/SubLan.h"
#include "reports/WebNames.h"

#include <QtCore/QFileInfo>
#include <QtGui/QCloseEvent>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

namespace {

TFAnalFaces *facesWindow = nullptr;

// One less than the photo's width of 60, so neighbouring photos overlap by a pixel. The last slot
// starts at 4 * 59 = 236 and ends at 296, the width of the window.
constexpr int SlotStep = 59;

// The strips under the photos: gray text colour, aqua, red, lime, yellow.
const QColor stripColours[TFAnalFaces::Slots] = {QColor(0x80, 0x80, 0x80), QColor(0, 0xFF, 0xFF),
    QColor(0xFF, 0, 0), QColor(0, 0xFF, 0), QColor(0xFF, 0xFF, 0)};

// The picture of the file stretched over the box; a file that is missing or cannot be read
// leaves the box blank.
void showPicture(QLabel *box, const QString &file)
{
    QImage image;
    if (file.isEmpty() || !image.load(file)) {
        // Without this the slot would go on showing the previous competitor's picture.
        box->clear();
        return;
    }
    box->setPixmap(QPixmap::fromImage(image));
}

// A country code names a file of the images folder only when it cannot leave it.
QString flagFile(const QString &country)
{
    if (country.isEmpty()) return QString();
    return FindImagesFile(country + QStringLiteral(".bmp"));
}

} // namespace

TFAnalFaces::TFAnalFaces(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FAnalFaces"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(296, 92);
    for (int n = 0; n < Slots; ++n) {
        const int x = n * SlotStep;
        auto *image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image%1").arg(n + 1));
        image->setGeometry(x, 0, 60, 75);
        image->setScaledContents(true);
        Image[size_t(n)] = image;

        auto *flag = new QLabel(this);
        flag->setObjectName(QStringLiteral("Flag%1").arg(n + 1));
        flag->setGeometry(x, 76, 20, 16);
        flag->setScaledContents(true);
        Flag[size_t(n)] = flag;

        auto *shape = new QFrame(this);
        shape->setObjectName(QStringLiteral("Shape%1").arg(n + 1));
        shape->setGeometry(x + 20, 76, SlotStep - 20, 16);
        shape->setFrameShape(QFrame::NoFrame);
        // A plain frame does not paint its own background, so without this the colour set in the
        // palette would not show.
        shape->setAutoFillBackground(true);
        QPalette palette = shape->palette();
        palette.setColor(QPalette::Window, stripColours[n]);
        shape->setPalette(palette);
        Shape[size_t(n)] = shape;

        auto *label = new QLabel(shape);
        label->setObjectName(QStringLiteral("Label%1").arg(n + 1));
        label->setGeometry(2, 0, SlotStep - 22, 16);
        label->setAttribute(Qt::WA_TranslucentBackground);
        Label[size_t(n)] = label;
    }
    FormCreate();
}

TFAnalFaces::~TFAnalFaces()
{
    // Covers a window destroyed without being closed. The comparison keeps an older window from
    // clearing the pointer to a newer one.
    if (facesWindow == this) facesWindow = nullptr;
}

void TFAnalFaces::closeEvent(QCloseEvent *event)
{
    // Deletion on close happens later from the event loop, so the pointer is cleared here;
    // otherwise a call in between would fill a window about to vanish.
    if (facesWindow == this) facesWindow = nullptr;
    TKBXForm::closeEvent(event);
}

void TFAnalFaces::ShowFace(int slot, const QString &name, const QString &country)
{
    if (slot < 1 || slot > Slots) return;
    const auto at = size_t(slot) - 1;
    setWindowTitle(LangText("Závodníci", "Competitors"));
    Label[at]->setText(country);

    const QString fallback = FindImagesFile(QStringLiteral("event.bmp"));
    const QString flag = flagFile(country);
    // An empty flag path, as for a club without a country, shows "event.bmp" instead.
    showPicture(Flag[at], flag.isEmpty() ? fallback : flag);

    const QString photo = FindCompetitorPicture(name);
    // The flag or "event.bmp" stands in only when there is no photo file. A file that exists but
    // cannot be read leaves the box blank.
    if (!photo.isEmpty() && QFileInfo(photo).isFile())
        showPicture(Image[at], photo);
    else
        showPicture(Image[at], flag.isEmpty() ? fallback : flag);
}

void ShowCompetitorFace(int slot, const QString &name, const QString &country)
{
    // Tested before the window is made, so that a wrong slot does not open an empty one.
    if (slot < 1 || slot > TFAnalFaces::Slots) return;
    if (!facesWindow) {
        facesWindow = new TFAnalFaces;
        facesWindow->show();
    }
    facesWindow->ShowFace(slot, name, country);
}

void CloseFacesWindow()
{
    if (facesWindow) facesWindow->close();
}

TFAnalFaces *FacesWindow()
{
    return facesWindow;
}
