// The photo window over an images folder of bitmaps made here, some named in another letter
// case than the program asks for: which picture each box shows, the fall-backs, a missing
// "event.bmp", closing and making the window anew; the guide page's name per language.

#include "analysis/ui/AnalFaces.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "reports/WebNames.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

namespace {

const QColor Red(0xFF, 0, 0);
const QColor Blue(0, 0, 0xFF);
const QColor Green(0, 0x80, 0);
const QColor Gray(0x80, 0x80, 0x80);

// What a box shows: the colour of its picture, or "blank".
QString shown(const QLabel *box)
{
    // A box with no picture gives a null pixmap, so it is sorted out before a pixel is read. The
    // name has the form "#rrggbb", the same text that Red.name() and the others give in the test
    // rows.
    const QPixmap pixmap = box->pixmap();
    if (pixmap.isNull()) return QStringLiteral("blank");
    return pixmap.toImage().pixelColor(1, 1).name();
}

} // namespace

// The window is reached through the global FacesWindow(), so the tests depend on each other's
// tidying: init() builds a fresh images folder and points the options at it, and cleanup() closes
// and destroys the window. Without that, picturesOfASlot() would fail at its first check, which
// wants no window yet.
class TestAnalFaces : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    ScriptedDialogs dialogs;

    QString images() const { return dir.filePath(QStringLiteral("images")); }
    void bitmap(const QString &name, const QColor &colour) const
    {
        // One colour fills the whole image, so a single pixel is enough to tell which file a box
        // shows, even if the picture is scaled.
        QImage image(8, 10, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(images() + QLatin1Char('/') + name, "BMP"));
    }
    void writeList(const QByteArray &text) const
    {
        // The text goes out as raw bytes, and the file is flushed and closed when the object
        // leaves scope, before a test looks anything up.
        QFile list(images() + QStringLiteral("/_LIST.TXT"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(text);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        // The temporary folder lives as long as the test object, and
        // withoutEventPictureTheBoxStaysBlank() deletes a file from it, so the folder is rebuilt
        // before each test.
        QDir(images()).removeRecursively();
        QVERIFY(QDir().mkpath(images()));
        TrknConfig.Images = images();
        // The competitor's own photo, one named by the list, a flag and the event picture, in
        // other letter cases than asked for.
        bitmap(QStringLiteral("novák jan.BMP"), Red);
        bitmap(QStringLiteral("PHOTO2.bmp"), Blue);
        bitmap(QStringLiteral("cze.BMP"), Green);
        bitmap(QStringLiteral("Event.bmp"), Gray);
        // Each line is a file name without extension, a semicolon and the competitor. The bytes E1
        // and F8 are á and ř in a single-byte Central European encoding, not UTF-8. The blanks
        // around the second name must be dropped for "Dvořák Petr" to match. The first line gives
        // Novák Jan a listed photo besides his own file.
        writeList("photo2;Nov\xe1k Jan\r\nphoto2; Dvo\xf8\xe1k Petr \r\n../secret;Kaz Ota\r\n");
        dialogs.boxes.clear();
    }
    void cleanup()
    {
        CloseFacesWindow();
        // A deferred deletion waits for the event loop, which does not run between these calls, so
        // it is delivered by hand here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetProgramOptions();
        // guideFileOfTheLanguage() changes this global, so it goes back to 2 for the tests that
        // follow.
        LanguageIndex = 2;
    }

    void picturesOfASlot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("flag");
        // The list would lead to PHOTO2.bmp, which is blue; red shows that the file bearing the
        // competitor's name is tried first.
        QTest::newRow("own photo wins over the list")
            << QStringLiteral("Novák Jan") << "CZE" << Red.name() << Green.name();
        // There is no svk.bmp, so the flag box falls back to the grey event picture while the
        // photo box is unaffected.
        QTest::newRow("photo named by the list, unknown country")
            << QStringLiteral("Dvořák Petr") << "SVK" << Blue.name() << Gray.name();
        QTest::newRow("no photo, a flag in both boxes") << "Nobody"
                                                        << "CZE" << Green.name() << Green.name();
        QTest::newRow("cleared slot") << ""
                                      << "" << Gray.name() << Gray.name();
        QTest::newRow("list naming a file outside the folder") << "Kaz Ota"
                                                               << "" << Gray.name() << Gray.name();
        QTest::newRow("country code holding a folder") << "Nobody"
                                                       << "../CZE" << Gray.name() << Gray.name();
    }
    void picturesOfASlot()
    {
        QFETCH(QString, name);
        QFETCH(QString, country);
        QFETCH(QString, photo);
        QFETCH(QString, flag);
        QVERIFY(!FacesWindow());
        // Slots count from 1 and the window's arrays from 0, so slot 3 is checked at index 2.
        ShowCompetitorFace(3, name, country);
        TFAnalFaces *window = FacesWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), LangText("Závodníci", "Competitors"));
        QCOMPARE(shown(window->Image[2]), photo);
        QCOMPARE(shown(window->Flag[2]), flag);
        QCOMPARE(window->Label[2]->text(), country);
        // The other slots stay empty.
        QCOMPARE(shown(window->Image[0]), QStringLiteral("blank"));
        QVERIFY(dialogs.boxes.isEmpty());
    }

    void slotsOutsideTheWindowAreIgnored()
    {
        // Slots run from 1 to 5. A number just outside must not even create the window, and -1
        // must leave an open one as it was.
        ShowCompetitorFace(0, QStringLiteral("Novák Jan"), QStringLiteral("CZE"));
        ShowCompetitorFace(6, QStringLiteral("Novák Jan"), QStringLiteral("CZE"));
        QVERIFY(!FacesWindow());
        ShowCompetitorFace(5, QStringLiteral("Novák Jan"), QStringLiteral("CZE"));
        ShowCompetitorFace(-1, QString(), QString());
        QCOMPARE(FacesWindow()->Label[4]->text(), QStringLiteral("CZE"));
    }

    void withoutEventPictureTheBoxStaysBlank()
    {
        QVERIFY(QFile::remove(images() + QStringLiteral("/Event.bmp")));
        // The slot is filled first, so the blank boxes below come from clearing it and not from a
        // window that never showed anything.
        ShowCompetitorFace(1, QStringLiteral("Novák Jan"), QStringLiteral("CZE"));
        ShowCompetitorFace(1, QString(), QString());
        QCOMPARE(shown(FacesWindow()->Image[0]), QStringLiteral("blank"));
        QCOMPARE(shown(FacesWindow()->Flag[0]), QStringLiteral("blank"));
        QCOMPARE(FacesWindow()->Label[0]->text(), QString());
        QVERIFY(dialogs.boxes.isEmpty());
    }

    void closedWindowIsMadeAnew()
    {
        ShowCompetitorFace(2, QStringLiteral("Novák Jan"), QStringLiteral("CZE"));
        // QPointer turns null when its object is destroyed, which separates two steps:
        // FacesWindow() forgets the window at once on closing, while the object itself goes only
        // with the deferred deletion.
        QPointer<TFAnalFaces> first = FacesWindow();
        QVERIFY(first);
        CloseFacesWindow();
        QVERIFY(!FacesWindow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        // Closing with no window open has to be harmless; cleanup() relies on this too.
        CloseFacesWindow();

        ShowCompetitorFace(1, QStringLiteral("Nobody"), QStringLiteral("CZE"));
        QVERIFY(FacesWindow());
        QVERIFY(FacesWindow()->isVisible());
        // Slot 2 was filled in the first window, so an empty label shows that nothing is carried
        // over into the new one.
        QCOMPARE(FacesWindow()->Label[1]->text(), QString());

        // Closed by the user, too.
        FacesWindow()->close();
        QVERIFY(!FacesWindow());
    }

    void pictureLookUpIgnoresLetterCase()
    {
        // The capital Á needs more than ASCII case folding. The result carries the name as it is
        // spelled on disk, not as asked for.
        QCOMPARE(FindCompetitorPicture(QStringLiteral("NOVÁK JAN")),
            images() + QStringLiteral("/novák jan.BMP"));
        QCOMPARE(FindCompetitorPicture(QStringLiteral("Dvořák Petr")),
            images() + QStringLiteral("/PHOTO2.bmp"));
        QCOMPARE(
            FindImagesFile(QStringLiteral("EVENT.BMP")), images() + QStringLiteral("/Event.bmp"));
        // This path does lead to an existing file, yet a name with a folder part is answered with
        // an empty string, the same as a file that is not there.
        QCOMPARE(FindImagesFile(QStringLiteral("../images/Event.bmp")), QString());
        QCOMPARE(FindImagesFile(QStringLiteral("svk.bmp")), QString());
    }

    void guideFileOfTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("file");
        QTest::newRow("Czech") << 1 << "KinovexGuideCZ.htm";
        QTest::newRow("English") << 2 << "KinovexGuide.htm";
        // Only language 1 has its own page; 2 and 3 share the English one.
        QTest::newRow("a further language") << 3 << "KinovexGuide.htm";
    }
    void guideFileOfTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, file);
        LanguageIndex = uint16_t(language);
        QCOMPARE(KinovexGuideFile(), file);
    }
};

QTEST_MAIN(TestAnalFaces)
#include "tst_analfaces.moc"
