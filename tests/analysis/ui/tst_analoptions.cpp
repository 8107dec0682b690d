// The analysis options dialog over a real settings file: the page it opens on, OK writing every
// key of section Analysis (a colour chosen in the colour dialog among them), Cancel writing
// nothing.

#include "analysis/ui/AnalOptions.h"
#include "common/Product.h"
#include "common/TrknConfig.h"
#include "common/ui/MySpin.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/ModalDialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

namespace {

// Each test opens the dialog modally through WithModal, whose second lambda drives the widgets
// while ShowAnalysisOptions is still waiting in the first. The result is then checked in the
// settings file and in the global TrknConfig. Both outlive a single test, so init and cleanup have
// to reset them around each one.
const QString Analysis = QStringLiteral("Analysis");

} // namespace

class TestAnalOptions : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Built on the same folder that init puts in SettingsFolder, so the tests look at the file the
    // program options use.
    QString iniFile() const { return dir.filePath(Product::SettingsFileName); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        SettingsFolder = dir.path();
        ProgramFolder = dir.filePath(QStringLiteral("program"));
        // The temporary folder belongs to the test object and is shared by its tests. A file left
        // by okWritesEveryKey would break the checks that no file exists.
        QFile::remove(iniFile());
        ResetProgramOptions();
    }
    void cleanup()
    {
        ResetProgramOptions();
        SettingsFolder.clear();
        ProgramFolder.clear();
    }

    void opensOnThePageAsked_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("main window") << 1 << "TabSheet1";
        QTest::newRow("animation window") << 2 << "TabSheet2";
        // Page 2 alone leads to the second sheet; 3 stands for a number without a sheet of its own
        // and falls back to the first.
        QTest::newRow("any other") << 3 << "TabSheet1";
    }
    void opensOnThePageAsked()
    {
        QFETCH(int, page);
        QFETCH(QString, sheet);
        QString shown;
        QVERIFY(WithModal<TFAnalOptions>([page] { QVERIFY(!ShowAnalysisOptions(page)); },
            [&shown](TFAnalOptions &dlg) {
                // Copied out and compared after the dialog has closed, because a failed check
                // inside a lambda returns from that lambda only, not from the test.
                shown = dlg.PageControl1->currentWidget()->objectName();
                dlg.reject();
            }));
        QCOMPARE(shown, sheet);
        QVERIFY(!QFile::exists(iniFile()));
    }

    void okWritesEveryKey()
    {
        {
            TMyIniFile ini(iniFile());
            ini.WriteInteger(Analysis, QStringLiteral("AnimChangeFocusDelay"), 35);
            ini.WriteInteger(Analysis, QStringLiteral("ValueMistake"), 40);
            // The values must be on disk before LoadProgramOptions reads them.
            QVERIFY(ini.UpdateFile());
        }
        LoadProgramOptions();
        // The file holds the delay as whole hundredths and the configuration as a fraction: 35
        // becomes 0.35.
        QCOMPARE(TrknConfig.AnimChangeFocusDelay, 0.35);

        int delayShown = -1;
        int mistakeShown = -1;
        const bool shown = WithModal<TFAnalOptions>([] { QVERIFY(ShowAnalysisOptions(1)); },
            [&](TFAnalOptions &dlg) {
                delayShown = dlg.seChangeFocusDelay->GetValue();
                mistakeShown = dlg.seValue[2]->GetValue();
                dlg.seValue[0]->SetValue(7);
                dlg.seWidth[0]->SetValue(0);
                dlg.seRefreshRate->SetValue(12);
                // The colour of the best split time chosen in the colour dialog.
                auto *button = dlg.findChild<QPushButton *>(QStringLiteral("btColor1"));
                QVERIFY(button);
                // A second modal loop inside the first: click() returns only once the colour
                // dialog has closed, so the swatch can be checked straight after.
                QVERIFY(WithModal<QColorDialog>([button] { button->click(); },
                    [](QColorDialog &colours) {
                        colours.setCurrentColor(QColor(0x11, 0x22, 0x33));
                        colours.accept();
                    }));
                // Red sits in the lowest byte, so red 0x11, green 0x22, blue 0x33 reads 0x332211.
                QCOMPARE(dlg.SwatchColour(1), 0x332211u);
                // A colour dialog cancelled leaves the swatch.
                auto *other = dlg.findChild<QPushButton *>(QStringLiteral("btColor7"));
                QVERIFY(WithModal<QColorDialog>([other] { other->click(); },
                    [](QColorDialog &colours) {
                        colours.setCurrentColor(QColor(0x44, 0x55, 0x66));
                        colours.reject();
                    }));
                QCOMPARE(dlg.SwatchColour(7), 0xFF0000u);
                dlg.Buttons->button(QDialogButtonBox::Ok)->click();
            });
        QVERIFY(shown);
        QCOMPARE(delayShown, 35);
        QCOMPARE(mistakeShown, 40);

        const TMyIniFile ini(iniFile());
        // Three sources meet here: 40 and 35 come from the file written above, 7, 0, 12 and
        // 0x332211 from the dialog, and the rest are defaults nobody touched. Width 0 must be
        // stored as it is.
        const QList<QPair<const char *, int>> expected {{"ValueGoodSplittime", 7},
            {"ValueSmallMistake", 25}, {"ValueMistake", 40}, {"ValueBigMistake", 100},
            {"ColorBestSplittime", 0x332211}, {"ColorGoodSplittime", 0x00FFA0},
            {"ColorSmallMistake", 0xA0A0FF}, {"ColorMistake", 0x6060FF},
            {"ColorBigMistake", 0x0000FF}, {"AnimRouteWidth1", 0}, {"AnimRouteWidth2", 3},
            {"AnimRouteWidth3", 4}, {"AnimRouteWidth4", 5}, {"AnimRouteWidth5", 6},
            {"AnimRouteColor1", 0}, {"AnimRouteColor2", 0xFF0000}, {"AnimRouteColor3", 0x0000FF},
            {"AnimRouteColor4", 0x008000}, {"AnimRouteColor5", 0x00FFFF}, {"AnimRefreshRate", 12},
            {"AnimPartialMoveBorder", 5}, {"AnimChangeFocusDelay", 35}};
        for (const auto &[key, value] : expected) {
            const QString name = QLatin1String(key);
            // Checked before the value so that a missing key is reported by its name.
            QVERIFY2(ini.ValueExists(Analysis, name), key);
            QCOMPARE(ini.ReadInteger(Analysis, name, -1), value);
        }
        // The delay survives the round trip through the dialog: 35, 0.35 and 35 again.
        QCOMPARE(TrknConfig.AnimChangeFocusDelay, 0.35);
        QCOMPARE(TrknConfig.ColorBestSplittime, 0x332211);
    }

    void cancelWritesNothing()
    {
        const TTrknConfig before = TrknConfig;
        QVERIFY(WithModal<TFAnalOptions>([] { QVERIFY(!ShowAnalysisOptions(2)); },
            [](TFAnalOptions &dlg) {
                // Values are changed first, so that Cancel has something to discard.
                dlg.seWidth[2]->SetValue(9);
                dlg.seChangeFocusDelay->SetValue(80);
                dlg.Buttons->button(QDialogButtonBox::Cancel)->click();
            }));
        // init removed the file, so its mere existence would mean that Cancel wrote something.
        QVERIFY(!QFile::exists(iniFile()));
        QVERIFY(TrknConfig == before);
    }
};

QTEST_MAIN(TestAnalOptions)
#include "tst_analoptions.moc"
