// The wizard: its texts, its OK button and a conversion from it.
#include "common/SubLan.h"
#include "maps/PrnToBmp.h"
#include "maps/ui/PrnToBmp.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

class TestPrnToBmpWizard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textsGoWhereTheyBelong()
    {
        const QStringList texts {QStringLiteral("caption"), QStringLiteral("find"),
            QStringLiteral("type"), QStringLiteral("sixteen"), QStringLiteral("bw"),
            QStringLiteral("colours"), QStringLiteral("laser"), QStringLiteral("epson")};
        const bool seen = WithModal<TFPrnToBmp>([&] { ShowPrintToBmp(texts); },
            [](TFPrnToBmp &w) {
                QCOMPARE(w.windowTitle(), QStringLiteral("caption"));
                QCOMPARE(w.btFind->text(), QStringLiteral("find"));
                QCOMPARE(w.rgTypeBox->title(), QStringLiteral("type"));
                QCOMPARE(w.rgColors->button(1)->text(), QStringLiteral("sixteen"));
                QCOMPARE(w.rgColors->button(0)->text(), QStringLiteral("bw"));
                QCOMPARE(w.rgColorsBox->title(), QStringLiteral("colours"));
                QCOMPARE(w.rgType->button(1)->text(), QStringLiteral("laser"));
                QCOMPARE(w.rgType->button(0)->text(), QStringLiteral("epson"));
                QCOMPARE(w.HelpContext, 977);
                QVERIFY(!w.btOK->isEnabled());
                QVERIFY(!w.Edit1->isEnabled());
                QCOMPARE(w.rgType->checkedId(), 0);
                QCOMPARE(w.rgColors->checkedId(), 0);
                w.btCancel->click();
            });
        QVERIFY(seen);
    }

    // The file comes from the open dialog; OK converts with the chosen type and colours.
    void okConvertsTheChosenFile()
    {
        QTemporaryDir dir;
        const QString printer = dir.filePath(QStringLiteral("MAP.PRN"));
        QFile f(printer);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x1b*b1W\x80", 6));
        f.close();
        ScriptedFileDialog files;
        files.answers << printer;
        TFPrnToBmp wizard;
        wizard.btFindClick();
        QCOMPARE(wizard.Edit1->text(), printer);
        QVERIFY(wizard.btOK->isEnabled());
        QCOMPARE(wizard.btOK->text(), LangText("Dokončit", "Finish"));
        wizard.rgType->button(1)->setChecked(true);
        wizard.rgColors->button(1)->setChecked(true);
        wizard.btOK->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QFile bmp(dir.filePath(QStringLiteral("MAP.BMP")));
        QVERIFY(bmp.open(QIODevice::ReadOnly));
        QCOMPARE(bmp.size(), 118 + 4);
        wizard.Edit1->clear();
        QVERIFY(!wizard.btOK->isEnabled());
    }

    void aFailedConversionIsReported()
    {
        ScriptedDialogs dialogs;
        TFPrnToBmp wizard;
        wizard.Edit1->setText(QStringLiteral("/nonexistent/folder/X.PRN"));
        wizard.btOK->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().type, mtError);
    }
};

QTEST_MAIN(TestPrnToBmpWizard)
#include "tst_prntobmp.moc"
