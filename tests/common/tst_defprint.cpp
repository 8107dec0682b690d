#include "common/DefPrint.h"
#include "common/ProgramIni.h"
#include "platform/Folders.h"
#include "support/TestFiles.h"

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
        LoadPlotterDefinition(QStringLiteral("COMPLOT"));
        QCOMPARE(CurrentPlotterDefinition().Name(), QStringLiteral("COMPLOT"));
        if (!file.isEmpty())
            WriteFileBytes(drivers() + QLatin1Char('/') + file,
                fixture(QStringLiteral("COMPLOT.PLT")).left(size));

        LoadPlotterDefinition(name);
        const TPlotterDefinition &d = CurrentPlotterDefinition();
        QCOMPARE(d.Bytes, DefaultPlotterDefinition().Bytes);
        QCOMPARE(d.Value, uint16_t(0));
        QCOMPARE(d.InitCommand(), DefaultInit);
    }
};

QTEST_APPLESS_MAIN(TestDefPrint)
#include "tst_defprint.moc"
