// The wizard: its texts, its OK button, a conversion from it and what it says when nothing was
// written.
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

// Checks the wizard that turns a printer file into a bitmap, on real files in temporary folders.
// The first test opens it through ShowPrintToBmp and cancels it; the others build the wizard
// themselves, name a file, click OK and look at the result, the message boxes and the disk. The
// bitmap is expected beside the printer file under the same base name. Scripted answers have to be
// queued before the click that asks for them.
class TestPrnToBmpWizard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textsGoWhereTheyBelong()
    {
        // The order matters: the texts are handed over by position. Each one is different, so two
        // swapped captions would show.
        const QStringList texts {QStringLiteral("caption"), QStringLiteral("find"),
            QStringLiteral("type"), QStringLiteral("sixteen"), QStringLiteral("bw"),
            QStringLiteral("colours"), QStringLiteral("laser"), QStringLiteral("epson")};
        const bool seen = WithModal<TFPrnToBmp>([&] { ShowPrintToBmp(texts); },
            [](TFPrnToBmp &w) {
                QCOMPARE(w.windowTitle(), QStringLiteral("caption"));
                QCOMPARE(w.btFind->text(), QStringLiteral("find"));
                QCOMPARE(w.rgTypeBox->title(), QStringLiteral("type"));
                // The list names the choice with id 1 before the one with id 0, for the colours
                // and for the printer type alike.
                QCOMPARE(w.rgColors->button(1)->text(), QStringLiteral("sixteen"));
                QCOMPARE(w.rgColors->button(0)->text(), QStringLiteral("bw"));
                QCOMPARE(w.rgColorsBox->title(), QStringLiteral("colours"));
                QCOMPARE(w.rgType->button(1)->text(), QStringLiteral("laser"));
                QCOMPARE(w.rgType->button(0)->text(), QStringLiteral("epson"));
                QCOMPARE(w.HelpContext, 977);
                // No file is named yet, so there is nothing to convert and OK is off.
                QVERIFY(!w.btOK->isEnabled());
                QVERIFY(!w.Edit1->isEnabled());
                QCOMPARE(w.rgType->checkedId(), 0);
                QCOMPARE(w.rgColors->checkedId(), 0);
                // Ends the modal dialog, which lets ShowPrintToBmp return.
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
        // The length is given explicitly: a five-byte escape sequence announcing one data byte,
        // then that byte, six in all.
        f.write(QByteArray("\x1b*b1W\x80", 6));
        // Closing flushes the bytes to disk before the wizard reads the file.
        f.close();
        ScriptedFileDialog files;
        files.answers << printer;
        TFPrnToBmp wizard;
        wizard.btFindClick();
        QCOMPARE(wizard.Edit1->text(), printer);
        QVERIFY(wizard.btOK->isEnabled());
        QCOMPARE(wizard.btOK->text(), LangText("Dokončit", "Finish"));
        // Both groups start at 0, so choosing 1 in each shows that the choices reach the
        // conversion.
        wizard.rgType->button(1)->setChecked(true);
        wizard.rgColors->button(1)->setChecked(true);
        wizard.btOK->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QFile bmp(dir.filePath(QStringLiteral("MAP.BMP")));
        QVERIFY(bmp.open(QIODevice::ReadOnly));
        // A 16-colour bitmap starts with 14 bytes of file header, 40 of info header and 16 palette
        // entries of 4 bytes, 118 together. The single data byte gives 8 pixels at 4 bits each,
        // one row of 4 bytes, which already meets the format's four-byte row alignment.
        QCOMPARE(bmp.size(), 118 + 4);
        // OK follows the text in both directions: emptying the field turns it off again.
        wizard.Edit1->clear();
        QVERIFY(!wizard.btOK->isEnabled());
    }

    // A file without graphics is said to have none, and no bitmap is made; a bitmap of the
    // name stays as it was when the user keeps it.
    void nothingWrittenIsReported()
    {
        QTemporaryDir dir;
        const QString printer = dir.filePath(QStringLiteral("PLAN.PRN"));
        const QString bitmap = dir.filePath(QStringLiteral("PLAN.BMP"));
        QFile f(printer);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("1b2405001b2a270a000102"));
        f.close();
        ScriptedDialogs dialogs;
        TFPrnToBmp wizard;
        // Setting the text in code works although the field is disabled for typing, and goes past
        // the file dialog.
        wizard.Edit1->setText(printer);
        wizard.btOK->click();
        // Finding nothing to draw still finishes the wizard; the warning does not keep it open.
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().type, mtWarning);
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("No graphics")));
        QVERIFY(!QFile::exists(bitmap));

        // The same path now gets data that can be drawn, so this time only the user's answer can
        // prevent a bitmap.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("\x1b*b1W\x80", 6));
        f.close();
        QFile template_(bitmap);
        QVERIFY(template_.open(QIODevice::WriteOnly));
        // Plain marker text, not a real bitmap, so any overwriting shows when it is read back.
        template_.write("BM template");
        template_.close();
        // Emptied so that the next count covers the second run alone.
        dialogs.boxes.clear();
        dialogs.answers = {mrNo};
        TFPrnToBmp again;
        again.Edit1->setText(printer);
        again.rgType->button(1)->setChecked(true);
        again.btOK->click();
        // One box in all: after No to the overwrite question, no warning about missing graphics
        // follows.
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().buttons, TMsgDlgButtons(mbYesNo));
        QVERIFY(template_.open(QIODevice::ReadOnly));
        QCOMPARE(template_.readAll(), QByteArray("BM template"));
    }

    // A printer file that cannot be opened gives an error, unlike the warning for a readable file
    // without graphics.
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
