/*
 * Tests how a plotter definition is loaded, saved and decoded, and how its command bytes convert
 * to and from decimal text. The code under test keeps one current definition:
 * LoadPlotterDefinition replaces it, falling back to the built-in default for an unusable file,
 * and SavePlotterDefinition writes it out as a single record. Because that state and
 * SettingsFolder are global, every test begins with an emptied drivers folder and a reset
 * definition.
 */
#include "common/DefPrint.h"
#include "common/ProgramIni.h"
#include "platform/Folders.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

QByteArray fixture(const QString &name)
{
    return ReadFileBytes(QStringLiteral(TRELKIN_FIXTURES "/plotter/") + name);
}

const QByteArray DefaultInit = QByteArrayLiteral("\x1b.(;\x1b.I81;;17:\x1b.N;19:IN;RO90;IP;IW;");

} // namespace

class TestDefPrint : public QObject
{
    Q_OBJECT
    QTemporaryDir root;

    QString drivers() const { return GetDriversFolder(); }

private Q_SLOTS:
    void init()
    {
        // Set first, so that drivers() is asked with the test's settings folder in place. Qt also
        // runs init before each data row, so files of one row do not reach the next.
        SettingsFolder = root.filePath(QStringLiteral("settings"));
        QDir(drivers()).removeRecursively();
        QDir().mkpath(drivers());
        ResetPlotterDefinition();
    }
    void cleanupTestCase()
    {
        SettingsFolder.clear();
        ResetPlotterDefinition();
    }

    void builtInDefaultIsTheRecordOfItsFile()
    {
        // DEFAULT.PLT was written field by field from the file layout, apart from this code.
        const QByteArray file = fixture(QStringLiteral("DEFAULT.PLT"));
        QCOMPARE(file.size(), PlotterFileSize);
        const TPlotterDefinition d = CurrentPlotterDefinition();
        QCOMPARE(d.Bytes.toHex(), file.mid(PlotterFileHeadSize, PlotterDefinitionSize).toHex());
        QCOMPARE(d.Value, uint16_t(0));

        QCOMPARE(d.Name(), QStringLiteral("DEFAULT"));
        QCOMPARE(d.Description(), QStringLiteral("defined in program (HPGL) "));
        QCOMPARE(d.InitCommand(), DefaultInit);
        QCOMPARE(d.InitCommand().size(), 35);
        QCOMPARE(d.BufferCommand(), QByteArray("\x1b.B"));
        QCOMPARE(d.Connection(), int(pmLPT1));
        QVERIFY(qAbs(d.Step() - 0.0249) < 1e-9);
        QVERIFY(d.Always());
        const TSerialPortSettings s = d.SerialSettings();
        // BaudRate holds a position in a list of rates, not the rate itself, so it has to be
        // looked up before comparing.
        QCOMPARE(BaudRateAtPosition(s.BaudRate), 57600);
        QCOMPARE(s.DataBits, uint8_t(5));
        QCOMPARE(s.Parity, uint8_t(1));
        QCOMPARE(s.StopBits, uint8_t(1));
        QCOMPARE(s.FlowControl, uint8_t(0));
    }

    void definitionFileLoadsWhole()
    {
        const QByteArray file = fixture(QStringLiteral("COMPLOT.PLT"));
        QCOMPARE(file.size(), PlotterFileSize);
        // A second record after the first is not read; the name's case and extension do not
        // matter.
        WriteFileBytes(drivers() + QStringLiteral("/Complot.plt"),
            file + fixture(QStringLiteral("DEFAULT.PLT")));
        LoadPlotterDefinition(QStringLiteral("COMPLOT.HPG"));

        const TPlotterDefinition &d = CurrentPlotterDefinition();
        // Every byte, the unused ones and those past a text's length too.
        QCOMPARE(d.Bytes.toHex(), file.mid(PlotterFileHeadSize, PlotterDefinitionSize).toHex());
        // Value is kept outside Bytes, so the comparison above does not cover it.
        QCOMPARE(d.Value, uint16_t(0x1234));
        QCOMPARE(d.Name(), QStringLiteral("COMPLOT"));
        QCOMPARE(d.Description(), QStringLiteral("Pen plotter on COM2"));
        QVERIFY(qAbs(d.Step() - 0.025) < 1e-9);
        QCOMPARE(d.InitCommand(), QByteArray("IN;SP1;"));
        QCOMPARE(d.CircleAngle(), 5);
        QCOMPARE(d.Pens(), 6);
        QCOMPARE(d.DoneCommand(), QByteArray("SP0;PG;"));
        QCOMPARE(d.Connection(), int(pmCOM2));
        QVERIFY(!d.Always());
        QVERIFY(qAbs(d.Delay() - 0.2) < 1e-9);
        QCOMPARE(d.SerialControl(), 1);
        QVERIFY(d.Rotate());
        QVERIFY(d.ForcePenMove());
        QCOMPARE(d.PenMoveCommand(), QByteArray("PU;"));
        const TSerialPortSettings s = d.SerialSettings();
        QCOMPARE(s.PortNumber, 2);
        QCOMPARE(BaudRateAtPosition(s.BaudRate), 9600);
        QCOMPARE(s.Parity, uint8_t(3));
        QCOMPARE(s.FlowControl, uint8_t(2));
    }

    void unreadableDefinitionGivesDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::newRow("missing file") << "HP7475" << QString() << 0;
        QTest::newRow("one byte short") << "SHORT"
                                        << "SHORT.PLT" << PlotterFileSize - 1;
        QTest::newRow("empty file") << "EMPTY"
                                    << "EMPTY.PLT" << 0;
        // The file .PLT is written whole, so the empty name alone has to cause the default.
        QTest::newRow("empty name") << ""
                                    << ".PLT" << PlotterFileSize;
        // The name comes from the settings file; it never reaches outside the drivers folder.
        QTest::newRow("name with a folder") << "../COMPLOT"
                                            << "../COMPLOT.PLT" << PlotterFileSize;
    }
    void unreadableDefinitionGivesDefault()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(int, size);
        WriteFileBytes(
            drivers() + QStringLiteral("/COMPLOT.PLT"), fixture(QStringLiteral("COMPLOT.PLT")));
        // A good definition is made current first. Without it the default would already be in
        // place after init, and a load that did nothing would pass.
        LoadPlotterDefinition(QStringLiteral("COMPLOT"));
        QCOMPARE(CurrentPlotterDefinition().Name(), QStringLiteral("COMPLOT"));
        // An empty file column writes nothing; otherwise left(size) shortens the good record, to
        // nothing for 0 and by its last byte for PlotterFileSize - 1.
        if (!file.isEmpty())
            WriteFileBytes(drivers() + QLatin1Char('/') + file,
                fixture(QStringLiteral("COMPLOT.PLT")).left(size));

        // For ../COMPLOT there is a good file outside the folder and a COMPLOT.PLT inside it, so
        // getting the default shows that the path is neither followed nor cut down to its last
        // part, as saving does.
        LoadPlotterDefinition(name);
        const TPlotterDefinition &d = CurrentPlotterDefinition();
        QCOMPARE(d.Bytes, DefaultPlotterDefinition().Bytes);
        QCOMPARE(d.Value, uint16_t(0));
        QCOMPARE(d.InitCommand(), DefaultInit);
    }

    void implausibleValuesGiveDefault_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("delay");
        // 0.025 and 0.2 are the fixture's own values, so each row spoils just one field.
        QTest::newRow("step 0") << 0.0 << 0.2;
        QTest::newRow("negative step") << -0.025 << 0.2;
        QTest::newRow("delay above 1 s") << 0.025 << 1.5;
        QTest::newRow("negative delay") << 0.025 << -0.1;
    }
    void implausibleValuesGiveDefault()
    {
        QFETCH(double, step);
        QFETCH(double, delay);
        TPlotterDefinition d;
        d.Bytes = fixture(QStringLiteral("COMPLOT.PLT"))
                      .mid(PlotterFileHeadSize, PlotterDefinitionSize);
        d.SetStep(step);
        d.SetDelay(delay);
        WriteFileBytes(drivers() + QStringLiteral("/BAD.PLT"), PlotterFileRecord(d));
        LoadPlotterDefinition(QStringLiteral("BAD"));
        QCOMPARE(CurrentPlotterDefinition().Bytes, DefaultPlotterDefinition().Bytes);

        // The limits themselves are good values.
        d.SetStep(0.001);
        d.SetDelay(1.0);
        WriteFileBytes(drivers() + QStringLiteral("/BAD.PLT"), PlotterFileRecord(d));
        LoadPlotterDefinition(QStringLiteral("BAD"));
        // The name tells the outcomes apart: the default would say DEFAULT, so 0.001 and 1.0 are
        // accepted and both limits are inclusive.
        QCOMPARE(CurrentPlotterDefinition().Name(), QStringLiteral("COMPLOT"));
    }

    void saveWritesOneRecordInsideTheDriversFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "HP7475"
                               << "HP7475.PLT";
        QTest::newRow("extension dropped") << "HP7475.HPG"
                                           << "HP7475.PLT";
        // Folder parts are dropped instead of refused, and a backslash counts as a separator too.
        QTest::newRow("parent folder") << "../x"
                                       << "x.PLT";
        QTest::newRow("absolute path") << "/tmp/y"
                                       << "y.PLT";
        QTest::newRow("backslash") << "..\\z"
                                   << "z.PLT";
    }
    void saveWritesOneRecordInsideTheDriversFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        WriteFileBytes(
            drivers() + QStringLiteral("/COMPLOT.PLT"), fixture(QStringLiteral("COMPLOT.PLT")));
        // Saving writes whatever is current, so COMPLOT is loaded first to have bytes that differ
        // from the default.
        LoadPlotterDefinition(QStringLiteral("COMPLOT"));
        QVERIFY(SavePlotterDefinition(name));

        const QByteArray saved = ReadFileBytes(drivers() + QLatin1Char('/') + file);
        QCOMPARE(saved.size(), PlotterFileSize);
        // The literal is split after \x13 because D, e and f are hex digits and would be read into
        // the escape. The explicit length keeps the zero bytes, at which a plain C string would
        // end.
        QCOMPARE(saved.left(PlotterFileHeadSize).toHex(),
            QByteArray("\x66\x00\x13"
                       "Define plotter file\x00",
                PlotterFileHeadSize)
                .toHex());
        // The file being read as is: the same bytes, value included.
        QCOMPARE(saved.toHex(), fixture(QStringLiteral("COMPLOT.PLT")).toHex());
        QVERIFY(!QFile::exists(SettingsFolder + QLatin1Char('/') + file));
        QCOMPARE(QDir(drivers()).entryList(QDir::Files).size(), 2);
    }

    void saveRefusesNamesWithoutFile()
    {
        // Once folders and blanks are taken off, nothing is left to name a file, so the save
        // returns false and writes nothing. The name doubles as the failure message.
        for (const char *name : {"", "../", "  ", "/"})
            QVERIFY2(!SavePlotterDefinition(QLatin1String(name)), name);
        QCOMPARE(QDir(drivers()).entryList(QDir::Files), QStringList());
    }

    void saveReplacesTheFileInAnyLetterCase()
    {
        WriteFileBytes(drivers() + QStringLiteral("/Complot.plt"), QByteArray(10, 'x'));
        // Nothing has been loaded since init, so the default is what gets saved. It has to go into
        // the existing Complot.plt; a new COMPLOT.PLT would leave two files differing only in
        // case.
        QVERIFY(SavePlotterDefinition(QStringLiteral("COMPLOT")));
        QCOMPARE(
            QDir(drivers()).entryList(QDir::Files), QStringList {QStringLiteral("Complot.plt")});
        LoadPlotterDefinition(QStringLiteral("complot"));
        QCOMPARE(CurrentPlotterDefinition().Bytes, DefaultPlotterDefinition().Bytes);
        // Loading alone proves little, as the ten-byte file would also have given the default.
        // Comparing the file's bytes shows that it was really replaced.
        QCOMPARE(ReadFileBytes(drivers() + QStringLiteral("/Complot.plt")),
            PlotterFileRecord(DefaultPlotterDefinition()));
    }

    void commandTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("ok");
        QTest::newRow("spaces") << "27 46 66" << QByteArray("\x1b.B") << true;
        QTest::newRow("comma and space") << "27, 46" << QByteArray("\x1b.") << true;
        QTest::newRow("no digits") << "IN;PA" << QByteArray() << true;
        QTest::newRow("letters end runs") << "73a78;59" << QByteArray("IN;") << true;
        QTest::newRow("zero and 255") << "0 255" << QByteArray("\x00\xff", 2) << true;
        // 256 does not fit a byte. Conversion stops there and reports failure, but keeps the 27
        // before it; the 46 after it is not added.
        QTest::newRow("256 refused") << "27 256 46" << QByteArray("\x1b") << false;
        QTest::newRow("long run refused") << "99999999999999999999" << QByteArray() << false;
    }
    void commandTexts()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, command);
        QFETCH(bool, ok);
        // Starts as the opposite of the expected flag, so a call that leaves it unset fails.
        bool converted = !ok;
        QCOMPARE(TextToCodes(text, &converted), command);
        QCOMPARE(converted, ok);
        // The round trip starts from bytes, as the separators cannot be restored: 73a78;59 comes
        // back as 73 78 59. Refused texts are left out because their bytes are incomplete.
        if (ok) QCOMPARE(TextToCodes(CodesToText(command)), command);
    }

    void codesToTextOfTheDefaultInit()
    {
        QCOMPARE(CodesToText(DefaultInit).left(23), QStringLiteral("27 46 40 59 27 46 73 56"));
        // Bytes are taken as unsigned, so \xff is 255 and not -1.
        QCOMPARE(CodesToText(QByteArray("\xff\x00", 2)), QStringLiteral("255 0"));
        QCOMPARE(CodesToText({}), QString());
    }
};

QTEST_APPLESS_MAIN(TestDefPrint)
#include "tst_defprint.moc"
