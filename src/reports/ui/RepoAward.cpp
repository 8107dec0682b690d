/*
 * Paints award sheets, one page for each line of the list, with the template's picture as
 * background and the texts on top. ShowAwardSheets builds the lines, creates the window and hands
 * them over through SetAwardLines. Init must have run before painting, since it loads the template
 * and the picture's path and fixes the date.
 */
#include "reports/ui/RepoAward.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "data/FormatS.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

// ---- TViewRepoAward

void TViewRepoAward::Init()
{
    DriveScrollBars = true;
    PageFrames = true;
    HeaderOn = false;
    FooterOn = false;
    Font = QFont(TextFontName);
    Lines.clear();
    Award = ReadAwardTemplate(AwardTemplateFileName());
    ImagePath = AwardImagePath(Award);
    // Dropping the cached picture makes the next painting read it afresh from the path just
    // determined.
    picture = QImage();
    pictureRead = false;
    Today = QDate::currentDate();
}

int TViewRepoAward::GetNumPages()
{
    return int(Lines.size());
}

void TViewRepoAward::PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1,
    double y1, int outerFirst, int outerLast)
{
    Q_UNUSED(firstPage);
    Q_UNUSED(lastPage);
    Q_UNUSED(x0);
    Q_UNUSED(x1);
    Q_UNUSED(outerFirst);
    Q_UNUSED(outerLast);
    if (!Canvas()) return;
    const QString date = QLocale().toString(Today, QLocale::ShortFormat);
    for (int k = PageOfY(y0); k <= PageOfY(y1); ++k) {
        if (k < 1 || k > Lines.size()) continue;
        // Page tops are counted from the start of the whole document: with a TextH of 240, page 3
        // begins at 480.
        const double top = (k - 1) * TextH;
        if (!ImagePath.isEmpty() && QFileInfo(ImagePath).isFile()) {
            if (!pictureRead) {
                // Set before reading, so an unreadable picture is tried and reported once, not at
                // each repaint, including one that happens while the message is open.
                pictureRead = true;
                picture = QImageReader(ImagePath).read();
                if (picture.isNull()) {
                    MyMessageDlg(QString(),
                        LangText("Windows nemůže zobrazit bitmapu", "Windows can not show bitmap"),
                        mtError, mbOK, 0);
                }
            }
            // The small insets keep the picture off the borders with the neighbouring pages.
            const QRect target(QPoint(MMToX(0), MMToY(top + 0.01)),
                QPoint(MMToX(TextW) - 1, MMToY(top + TextH - 0.01) - 1));
            if (!picture.isNull()) Canvas()->drawImage(target, picture);
        } else {
            // With no path found, the message names the place in the images folder where the file
            // was expected.
            const QString shown = ImagePath.isEmpty()
                ? GetImagesFolder() + QLatin1Char('/') + Award.ImageFile
                : ImagePath;
            Font.setBold(false);
            TextOutSizedMM(FormatS(LangText("Soubor %s nenalezen.", "File %s not found."), {shown}),
                1, top + 1, 3);
        }
        const QStringList fields = AwardLineFields(Lines.at(k - 1));
        Font.setBold(true);
        // Template positions are relative to the sheet: a Y of 50 on page 2 with a TextH of 240 is
        // drawn at 290.1.
        const auto put = [&](const QString &text, const TAwardPosition &at) {
            TextOutSizedMM(text, at.X, top + at.Y + 0.1, at.Height);
        };
        // value() gives an empty text for a field the line lacks, so a short line is harmless.
        put(fields.value(0), Award.Category);
        put(fields.value(1), Award.Name);
        put(fields.value(2), Award.Place);
        put(date, Award.Date);
        Font.setBold(false);
    }
}

// ---- TFRepoAward

TFRepoAward::TFRepoAward(QWidget *owner) : Tfm_view(owner)
{
    setObjectName(QStringLiteral("FRepoAward"));
    ViewRepo = new TViewRepoAward(this);
    ViewRepo->CreateView(true);
    SetView(ViewRepo);
}

void SetAwardLines(TViewRepoAward *view, const QStringList &lines, const QString &title)
{
    if (!view) return;
    // The lines go in before the zoom is applied again, because the page count is taken from them.
    view->Lines = lines;
    view->SetZoom(view->Zoom);
    view->SetTitle(title);
}

TFRepoAward *ShowAwardSheets(int kind, const QStringList &classes)
{
    const QStringList lines = BuildAwardList(kind, classes);
    QWidget *owner = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(top) && top->isVisible()) {
            owner = top;
            break;
        }
    }
    auto *window = new TFRepoAward(owner);
    SetAwardLines(window->Repo(), lines, LangText("Diplomy", "Awards"));
    window->setWindowTitle(LangText("Diplomy", "Awards"));
    window->show();
    window->raise();
    return window;
}
