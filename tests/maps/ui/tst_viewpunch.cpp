// The control cards window under the offscreen platform on the map event of the fixtures: pin
// cards with their patterns (front and mirrored back) and an EMIT card rendered on an A4 page at
// 600 dpi to PNG (written to $TRELKIN_SCREENSHOTS, else beside the test) and printed to PDF;
// pages of many cards, stored settings that would break the layout, the Change button with its
// chooser, the example card of the course options, and cards drawn on a fresh settings folder
// from the installation's pattern seed.

#include "common/SubLan.h"
#include "common/ui/PrinterPage.h"
#include "courses/PunchPattern.h"
#include "courses/ui/OptCourses.h"
#include "data/Classes.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "maps/PunchCards.h"
#include "maps/ui/ViewPunch.h"
#include "maps/ui/Vstafeta.h"
#include "platform/Folders.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtGui/QImage>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

#include <memory>

namespace {

constexpr int Dpi = 600;

TPrinterPage a4At600()
{
    return {4960, 7016, Dpi, Dpi};
}

int dots(double mm)
{
    return qRound(mm / 25.4 * Dpi);
}

bool dark(const QImage &image, double xmm, double ymm)
{
    return qGray(image.pixel(dots(xmm), dots(ymm))) < 100;
}

int pdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(QString::fromLatin1(f.readAll())
                   .count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
}

QString shotFolder()
{
    const QString folder = qEnvironmentVariable("TRELKIN_SCREENSHOTS");
    if (folder.isEmpty()) return QCoreApplication::applicationDirPath();
    QDir().mkpath(folder);
    return folder;
}

// A pattern of the named pins (row, pin; 1-based).
TPunchPattern pattern(const char *name, std::initializer_list<std::pair<int, int>> pins)
{
    TPunchPattern p;
    p.Name = QLatin1String(name);
    for (const auto &[row, pin] : pins)
        p.Pins[size_t((row - 1) * 5 + pin - 1)] = 1;
    return p;
}

void writePatterns(const QList<TPunchPattern> &patterns)
{
    QFile file(PunchPatternFileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const TPunchPattern &p : patterns)
        file.write(p.encode());
}

int printToPdf(Tfm_view *window, const QString &file)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    RememberChosenPrinter(pdf);
    TViewControl::SetPrintDialog([](QPrinter &printer, int &, int &) {
        printer.setResolution(Dpi);
        return true;
    });
    window->btPrint->click();
    return pdfPages(file);
}

} // namespace

class TestViewPunch : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> store;
    std::unique_ptr<ScriptedDialogs> dialogs;

    // The card of list position p: its top left on the page's text column.
    static QPointF cardCorner(const TViewPunchReport *view, int p)
    {
        return {view->Layout.CardLeft(p), view->Layout.CardTop(p, view->TextH)};
    }

private Q_SLOTS:
    void initTestCase() { LanguageIndex = 2; }

    void init()
    {
        SetPrinterPageSource(a4At600);
        store = std::make_unique<EventStore>();
        QVERIFY(store->open(StoreMode::Tables, 3));
        dialogs = std::make_unique<ScriptedDialogs>();
        ResetWorkCourse();
        CourseFixture::addMapEvent();
        EventSettingsBuf.EventName = QStringLiteral("Spring Cup");
        const int32_t rel = FindClassId(QStringLiteral("REL"));
        QVERIFY(GetRecordById(rkClass, rel));
        ClassBuf.EntryCount = 4;
        ClassBuf.FirstStartNo[1] = 101;
        WriteRecord(rkClass);
        // 31 pricks the top-left pin only, so a mirror shows; 32 a cross; 33's pattern is
        // missing from the file.
        writePatterns(
            {pattern("A", {{1, 1}}), pattern("X", {{1, 1}, {1, 5}, {3, 3}, {5, 1}, {5, 5}}),
                pattern("B", {{3, 1}, {3, 5}})});
        const std::pair<int, const char *> names[]
            = {{31, "A"}, {32, "X"}, {33, "Q"}, {34, "B"}, {35, "X"}, {36, "B"}};
        for (const auto &[number, name] : names) {
            CourseFixture::editPoint(number, [name](TControlRecord &c) {
                c.PunchPattern = QLatin1String(name);
                c.SameECode = 1;
            });
        }
        EventSettingsBuf.CardFields = 12;
        EventSettingsBuf.CardFieldsInRow = 5;
        EventSettingsBuf.CardWidth = 60;
        EventSettingsBuf.CardHeight = 40;
        EventSettingsBuf.CardPages = 0;
        EventSettingsBuf.CardHorizontal = 0;
        EventSettingsBuf.CardVertical = 0;
        EventSettingsBuf.F2007 = 3;
    }
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<Tfm_punch *>(top)) delete top;
        }
        TViewControl::SetPrintDialog(nullptr);
        SetCardExampleFactory(nullptr);
        ResetChosenPrinter();
        SetPrinterPageSource(nullptr);
        dialogs.reset();
        store.reset();
    }

    // A team of the relay class (three pin cards), the EMIT class and a course, both sides of
    // each: the pins of 31 stand top left on the front and top right on the mirrored back, the
    // EMIT card has its corner dots and the dot of code 31; the page goes to PNG and PDF.
    void cardsOfFixtureClasses()
    {
        Tfm_punch *window = ShowPunchCardsForList(
            {QStringLiteral("REL\\1"), QStringLiteral("H21"), QStringLiteral("MAP-PLAIN@")});
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Punching cards"));
        QCOMPARE(window->btChange->text(), QStringLiteral("&Change"));
        TViewPunchReport *view = window->Report();
        QCOMPARE(view->Title, QStringLiteral("Spring Cup"));
        QCOMPARE(view->Cards.size(), 5);
        QVERIFY(dialogs->boxes.isEmpty());
        QVERIFY(view->Layout.Fits());
        QCOMPARE(view->GetNumPages(), view->Layout.Pages(5));
        QVERIFY(!window->grab().isNull());

        const QImage page = view->RenderPage(1);
        QVERIFY(page.save(QDir(shotFolder()).filePath(QStringLiteral("cards-page1.png")), "PNG"));
        const double mx = view->MarginL;
        const double my = view->HeaderH;

        // Card 1 (REL team 1, leg 1) starts with 31: box 1, 12 x 13.3 mm.
        const QPointF c1 = cardCorner(view, 1);
        const double bw = 12;
        const double bh = 40.0 / 3;
        const double pw = bw / 11;
        const double q = (bh - bh / 6) / 11;
        const double pinY = my + c1.y() + bh / 6 + 1.5 * q;
        QVERIFY(dark(page, mx + c1.x() + 1.5 * pw, pinY));
        QVERIFY(!dark(page, mx + c1.x() + 9.5 * pw, pinY));
        // The grid's left line, and the card's name above it.
        QVERIFY(dark(page, mx + c1.x(), my + c1.y() + bh / 2));
        // The back: beside the front or below it, box 1 in the right column, the pin mirrored.
        const QPointF back
            = view->Layout.CardsAcrossEven ? c1 + QPointF(66, 0) : c1 + QPointF(0, 44);
        const double backBox = back.x() + 4 * bw;
        const double backPinY = my + back.y() + bh / 6 + 1.5 * q;
        QVERIFY(dark(page, mx + backBox + 9.5 * pw, backPinY));
        QVERIFY(!dark(page, mx + backBox + 1.5 * pw, backPinY));

        // Card 4 is H21's EMIT card: a dot in each corner cell, 31 at column 14, row 8.
        const QPointF c4 = cardCorner(view, 4);
        const double cw = 60.0 / 15;
        const double rh = 40.0 / 10;
        const auto cell = [&](QPointF corner, int column, int row) {
            return dark(
                page, mx + corner.x() + (column + 0.5) * cw, my + corner.y() + (row + 0.5) * rh);
        };
        QVERIFY(cell(c4, 0, 0));
        QVERIFY(cell(c4, 14, 9));
        QVERIFY(cell(c4, 14, 8));
        QVERIFY(!cell(c4, 13, 8));

        QDir().mkpath(shotFolder());
        QCOMPARE(printToPdf(window, QDir(shotFolder()).filePath(QStringLiteral("cards.pdf"))),
            view->GetNumPages());
        QVERIFY(!window->Busy);
    }

    // Boxes twice as high as wide give numbers as wide as a third of the box: on the mirrored
    // back the two-digit box numbers end as far from the box's right line as the front's
    // begin from its left one, never on the line.
    void backBoxNumbersKeepOffTheLine()
    {
        EventSettingsBuf.CardFieldsInRow = 6;
        Tfm_punch *window = ShowPunchCardsForList({QStringLiteral("MAP-PLAIN@")});
        QVERIFY(window);
        TViewPunchReport *view = window->Report();
        QCOMPARE(view->Settings.BoxWidth(), 10.0);
        QCOMPARE(view->Settings.BoxHeight(), 20.0);
        const QImage page = view->RenderPage(1);
        QVERIFY(page.save(QDir(shotFolder()).filePath(QStringLiteral("cards-back.png")), "PNG"));
        const QPointF c1 = cardCorner(view, 1);
        const QPointF back
            = view->Layout.CardsAcrossEven ? c1 + QPointF(66, 0) : c1 + QPointF(0, 44);
        const double mx = view->MarginL;
        const double my = view->HeaderH;
        const double bw = 10;
        const double bh = 20;
        for (int n = 10; n <= 12; ++n) {
            const TBoxPlace box = PinBoxPlace(view->Settings, n, 1, back.x(), back.y());
            bool number = false;
            bool nearLine = false;
            for (double y = box.Top + bh / 20; y < box.Top + bh / 20 + bh / 6; y += 0.05) {
                for (double x = box.Left + 0.5 * bw; x < box.Left + 0.9 * bw; x += 0.05)
                    number = number || dark(page, mx + x, my + y);
                for (double x = box.Left + 0.92 * bw; x < box.Left + 0.97 * bw; x += 0.05)
                    nearLine = nearLine || dark(page, mx + x, my + y);
            }
            QVERIFY2(number, qPrintable(QString::number(n)));
            QVERIFY2(!nearLine, qPrintable(QString::number(n)));
        }
    }

    // 13 cards at 2 x 3 a page fill 3 pages; the thirteenth opens the third at its top left.
    void thirteenCardsOnThreePages()
    {
        Tfm_punch *probe = ShowPunchCardsForList({});
        const double textW = probe->Report()->TextW;
        const double textH = probe->Report()->TextH;
        delete probe;
        EventSettingsBuf.CardPages = 1;
        EventSettingsBuf.CardWidth = int16_t(textW / 2.2);
        EventSettingsBuf.CardHeight = int16_t(textH / 3.3);
        Tfm_punch *window = ShowPunchCardsForList({QStringLiteral("REL"), QStringLiteral("H21")});
        TViewPunchReport *view = window->Report();
        QCOMPARE(view->Cards.size(), 13);
        QCOMPARE(view->Layout.Across, 2);
        QCOMPARE(view->Layout.Down, 3);
        QCOMPARE(view->GetNumPages(), 3);
        const QImage page = view->RenderPage(3);
        QVERIFY(page.save(QDir(shotFolder()).filePath(QStringLiteral("cards-page3.png")), "PNG"));
        // H21's EMIT card, its top-left corner dot.
        const QPointF c13 = cardCorner(view, 13);
        const double w = EventSettingsBuf.CardWidth;
        const double h = EventSettingsBuf.CardHeight;
        QVERIFY(c13.y() > 2 * view->TextH);
        QVERIFY(dark(page, view->MarginL + c13.x() + w / 30,
            view->HeaderH + c13.y() - 2 * view->TextH + h / 20));
        QCOMPARE(
            printToPdf(window, QDir(store->dataFolder()).filePath(QStringLiteral("13.pdf"))), 3);
    }

    // Stored settings the layout cannot take: no boxes in a row is one a row; a card wider
    // than the page is reported and leaves no pages, and the window still paints.
    void storedSettingsThatBreakTheLayout_data()
    {
        QTest::addColumn<int>("inRow");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("fits");
        QTest::newRow("no fields in row") << 0 << 60 << true;
        QTest::newRow("too wide") << 5 << 400 << false;
    }
    void storedSettingsThatBreakTheLayout()
    {
        QFETCH(int, inRow);
        QFETCH(int, width);
        QFETCH(bool, fits);
        EventSettingsBuf.CardFieldsInRow = int16_t(inRow);
        EventSettingsBuf.CardWidth = int16_t(width);
        Tfm_punch *window = ShowPunchCardsForList({QStringLiteral("REL\\1")});
        TViewPunchReport *view = window->Report();
        QCOMPARE(view->Layout.Fits(), fits);
        QCOMPARE(view->GetNumPages(), fits ? 1 : 0);
        QCOMPARE(dialogs->boxes.size(), fits ? 0 : 1);
        if (!fits) QCOMPARE(dialogs->boxes.first().message, QStringLiteral("Card is too large"));
        QCOMPARE(view->Settings.BoxesInRow(), qMax(1, inRow));
        QVERIFY(!window->grab().isNull());
        if (fits) QVERIFY(!view->RenderPage(1).isNull());
    }

    // Change: a typed number that is none of the class's is refused with a warning; then team
    // 3 (start number 103), leg 2 gives the one card, shown from the top.
    void changeToOneLeg()
    {
        Tfm_punch *window = ShowPunchCardsForList({QStringLiteral("H21")});
        TViewPunchReport *view = window->Report();
        bool refused = false;
        QVERIFY(WithModal<Tfm_vStafeta>([&] { window->btChange->click(); },
            [&](Tfm_vStafeta &d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("Class/Relay"));
                d.cbClass->setCurrentIndex(d.cbClass->findText(QStringLiteral("REL")));
                QCOMPARE(d.cbNumber->count(), 4);
                QCOMPARE(d.cbNumber->itemText(0), QStringLiteral("101"));
                QVERIFY(d.cbLeg->isEnabled());
                d.cbNumber->setEditText(QStringLiteral("999"));
                d.accept();
                refused = d.isVisible();
                d.cbNumber->setCurrentIndex(2);
                d.cbLeg->setCurrentIndex(1);
                d.accept();
            }));
        QVERIFY(refused);
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes.first().message,
            QStringLiteral("Value for: Number: - 999 is not valid."));
        TCardEntry expected;
        expected.Relay = true;
        expected.Name = QStringLiteral("REL");
        expected.Team = 3;
        expected.Leg = 2;
        QCOMPARE(view->Cards, QStringList {expected.Text()});
        QCOMPARE(view->GetNumPages(), 1);
        QCOMPARE(view->Vert.Pos, 0);
        QCOMPARE(LastClassTeamLeg.TeamPosition, 3);
        QCOMPARE(LastClassTeamLeg.Leg, 2);
        // The chooser starts from that class next time; Cancel leaves the cards.
        QVERIFY(WithModal<Tfm_vStafeta>([&] { window->btChange->click(); },
            [](Tfm_vStafeta &d) {
                QCOMPARE(d.cbClass->currentText(), QStringLiteral("REL"));
                d.reject();
            }));
        QCOMPARE(view->Cards.size(), 1);
    }

    // A class whose name has a blank inside keeps it in the chooser's answer, so its card
    // is found.
    void chooserKeepsInnerBlanks()
    {
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("D 21");
        ClassBuf.Course[1] = int16_t(FindCourse(1, QStringLiteral("MAP-PLAIN")));
        QVERIFY(AppendCurrentRecord(rkClass));
        Tfm_punch *window = ShowPunchCardsForList({});
        QVERIFY(WithModal<Tfm_vStafeta>([&] { window->btChange->click(); },
            [](Tfm_vStafeta &d) {
                d.cbClass->setCurrentIndex(d.cbClass->findText(QStringLiteral("D 21")));
                QVERIFY(!d.cbNumber->isEnabled());
                QVERIFY(!d.cbLeg->isEnabled());
                QCOMPARE(d.Answer(), QStringLiteral("D 21"));
                d.accept();
            }));
        QCOMPARE(window->Report()->Cards.size(), 1);
        QCOMPARE(TCardEntry::Parse(window->Report()->Cards.first()).Name, QStringLiteral("D 21"));
    }

    // The course options show the example card and feed it their edits.
    // On a fresh settings folder the patterns come from the installation's seed, so cards are
    // drawn from the first start: the EMIT card of H21 shows 31 at column 14 of the front and
    // column 0 of the back; the seed holds the example card's patterns.
    void freshSettingsFolderDrawsCards()
    {
        const QString savedProgramFolder = ProgramFolder;
        const auto restore = qScopeGuard([&] { ProgramFolder = savedProgramFolder; });
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
        const QString userCopy = SettingsFolder + QStringLiteral("/PUNCHES.DAT");
        QVERIFY(QFile::remove(userCopy));

        Tfm_punch *window = ShowPunchCardsForList({QStringLiteral("H21")});
        QVERIFY(window);
        TViewPunchReport *view = window->Report();
        QCOMPARE(view->Cards.size(), 1);
        const QImage page = view->RenderPage(1);
        const QPointF front = cardCorner(view, 1);
        const QPointF back
            = view->Layout.CardsAcrossEven ? front + QPointF(66, 0) : front + QPointF(0, 44);
        const auto cell = [&](QPointF corner, int column, int row) {
            return dark(page, view->MarginL + corner.x() + (column + 0.5) * 4,
                view->HeaderH + corner.y() + (row + 0.5) * 4);
        };
        QVERIFY(cell(front, 14, 8));
        QVERIFY(!cell(front, 0, 8));
        QVERIFY(cell(back, 0, 8));
        QVERIFY(!cell(back, 14, 8));

        QVERIFY(QFile::exists(userCopy));
        QList<TPunchPattern> seeded;
        QVERIFY(ReadPunchPatterns(userCopy, seeded));
        QCOMPARE(seeded.size(), 6);
        for (int k = 0; k < 6; ++k) {
            TPunchPattern example;
            example.Name = QString::number(31 + k);
            QVERIFY(ExamplePunchPattern(31 + k, example.Pins));
            QVERIFY(seeded.at(k) == example);
        }
    }

    void exampleCardOfTheCourseOptions()
    {
        InstallPunchCardExample();
        // In stage 3 only 31, 32 and 35 exist: 33, 34 and 36 show their built-in patterns.
        CurrentStage = 3;
        TFOptCourses dialog(nullptr, {});
        TCardExample *example = dialog.CardExample();
        QVERIFY(example);
        auto *view = qobject_cast<TViewPunchOptions *>(example->Widget());
        QVERIFY(view);
        QVERIFY(view->Example);
        QCOMPARE(view->GetNumPages(), 1);
        QCOMPARE(view->HeaderH, 0.0);
        dialog.PageControl1->setCurrentWidget(dialog.tbCard);
        dialog.sedRadku->setValue(4);
        QCOMPARE(view->Settings.FieldsInRow, 4);
        dialog.sedSirka->setValue(90);
        QCOMPARE(view->Settings.Width, 90);
        QCOMPARE(view->Layout.CardsAcrossEven, PunchCardsAcrossEven(view->TextW, 90));
        dialog.show();
        const QImage shot = dialog.grab().toImage();
        QVERIFY(
            shot.save(QDir(shotFolder()).filePath(QStringLiteral("options-example.png")), "PNG"));
        const QImage card = view->grab().toImage();
        int darkPixels = 0;
        for (int y = 0; y < card.height(); ++y) {
            for (int x = 0; x < card.width(); ++x)
                darkPixels += qGray(card.pixel(x, y)) < 100;
        }
        QVERIFY(darkPixels > 100);
        QCOMPARE(WorkCourse.Name, QStringLiteral("Example"));
        CurrentStage = 1;
    }
};

QTEST_MAIN(TestViewPunch)
#include "tst_viewpunch.moc"
