/*
 * Drives the course options dialog through its real controls and checks what reaches the global
 * EventSettingsBuf, mostly by comparing encoded byte images of the record taken before and after.
 * The helpers find a control by its object name, set it or read it back, and press OK, so a table
 * of names, inputs and offsets can cover many fields with one test body. The other tests follow
 * OK, Cancel, the colour choice and the example card, using fakes installed through global factory
 * and chooser functions. Because the settings, CurrentStage and DataChanged are globals shared by
 * the tests, init and cleanup reset them around each one.
 */
#include "common/SubLan.h"
#include "common/ui/MySpin.h"
#include "courses/ui/OptCourses.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "platform/Real48.h"

#include <QtCore/QtEndian>
#include <QtGui/QColor>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <memory>

namespace {

// The tests compare the record in its encoded form, so a change in any encoded byte shows, not
// just in the fields a test names. A failed encode gives an empty array, which the size check in
// fieldStoredAtOffset rejects.
QByteArray settingsImage()
{
    QByteArray bytes;
    if (!EventSettingsBuf.encode(bytes)) return {};
    return bytes;
}

// Types the input into the dialog's control of that name, as a user would leave it.
bool enter(TFOptCourses &dialog, const QString &name, const QString &input)
{
    // The control's type decides how the input is applied, and the lookup needs both type and name
    // to match. The text goes in as typed, leaving the parsing to the dialog.
    if (auto *edit = dialog.findChild<TMySpinEdit *>(name)) {
        edit->setText(input);
        return true;
    }
    if (auto *box = dialog.findChild<QCheckBox *>(name)) {
        // Only "1" ticks the box; any other input clears it.
        box->setChecked(input == QLatin1String("1"));
        return true;
    }
    if (auto *edit = dialog.findChild<QSpinBox *>(name)) {
        edit->setValue(input.toInt());
        return true;
    }
    if (auto *group = dialog.findChild<QButtonGroup *>(name)) {
        // For a group the input is a button id. An id without a button returns false, so the
        // caller's QVERIFY fails instead of a null button being clicked.
        if (!group->button(input.toInt())) return false;
        // click() also emits the clicked signals, which setChecked() would not, so the group
        // reacts as it does to a user.
        group->button(input.toInt())->click();
        return true;
    }
    return false;
}

// The counterpart of enter(): it reads a control back as text, with boxes as "1" or "0" and groups
// as the checked id, so one string column can describe each kind of control. An unknown name gives
// "?", which matches no expected value in the table.
QString shown(TFOptCourses &dialog, const QString &name)
{
    if (auto *edit = dialog.findChild<TMySpinEdit *>(name)) return edit->text();
    if (auto *box = dialog.findChild<QCheckBox *>(name)) return box->isChecked() ? "1" : "0";
    if (auto *edit = dialog.findChild<QSpinBox *>(name)) return QString::number(edit->value());
    if (auto *group = dialog.findChild<QButtonGroup *>(name))
        return QString::number(group->checkedId());
    return QStringLiteral("?");
}

// Clicking the button, not calling accept(), takes the dialog through whatever its OK button is
// connected to. The dialog is never shown or run modally here, so the caller reads result()
// straight afterwards.
void pressOk(TFOptCourses &dialog)
{
    dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
}

// Stands in for the example card and logs the calls the dialog makes, in order, with the values of
// the latest ShowCard in last. Tests compare calls to see both what was asked and in which
// sequence.
class FakeCardExample : public TCardExample
{
public:
    // The view is a child of the page, so Qt deletes it with the page; this class holds a plain
    // pointer and must not delete it.
    explicit FakeCardExample(QWidget *page) : view(new QWidget(page)) { }
    QWidget *Widget() override { return view; }
    void CardsAcrossEven(int widthMM, int heightMM) override
    {
        calls << QStringLiteral("across %1x%2").arg(widthMM).arg(heightMM);
    }
    void ShowCard(const TCardPreviewValues &v) override
    {
        last = v;
        calls << QStringLiteral("show");
    }
    QWidget *view;
    TCardPreviewValues last;
    QStringList calls;
};

} // namespace

class TestOptCourses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test starts from a freshly initialised record. Stage 3 is used so that values kept per
    // stage land in a slot other than the first, and DataChanged starts false so that a later true
    // comes from the dialog.
    void init()
    {
        InitEventSettingsBuffer(EventSettingsBuf, QDate(2026, 5, 1), TNewEventOptions {});
        CurrentStage = 3;
        DataChanged = false;
    }
    void cleanup()
    {
        CurrentStage = 1;
        DataChanged = false;
        // The factory and chooser outlive a test, and the example factory captures a local
        // variable by reference, so leaving it installed would let a later dialog write through a
        // dangling reference.
        SetCardExampleFactory(nullptr);
        SetColourChooser(nullptr);
    }

    // Each row gives a control, the input, the byte offset and encoding expected in the record,
    // the stored number and the text a newly opened dialog shows. Input and reopened text can
    // differ, as "12.5" comes back as " 12.50", padded to six characters with two decimals.
    void fieldStoredAtOffset_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("offset");
        QTest::addColumn<char>("kind"); // r 6-byte real, w 16-bit, b byte
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("reopened");
        const int s = 6 * 3; // the current stage's slot
        // The field shows the scale in full while the record holds thousands: 10000 is stored as
        // 10.0. Slots are 6 bytes apart, so stage 3 sits at 1333 + 18 = 1351.
        QTest::newRow("map scale") << "seMerMapy"
                                   << "10000" << 1333 + s << 'r' << 10.0 << "10000";
        QTest::newRow("corner x") << "seBMPx"
                                  << "12.5" << 413 + s << 'r' << 12.5 << " 12.50";
        QTest::newRow("corner y") << "seBMPy"
                                  << "-3.25" << 473 + s << 'r' << -3.25 << " -3.25";
        // Here the slot comes from the number in the control's name, not from the stage: 3 * 6 =
        // 18 and 10 * 6 = 60. The input is again divided by 1000, so 250 is stored as 0.25.
        QTest::newRow("start 3") << "seKMapam3"
                                 << "250" << 1393 + 18 << 'r' << 0.25 << "250";
        QTest::newRow("start 10") << "seKMapam10"
                                  << "1000" << 1393 + 60 << 'r' << 1.0 << "1000";
        QTest::newRow("auto length") << "chbAutomDelek"
                                     << "0" << 1525 << 'w' << 0.0 << "0";
        QTest::newRow("auto climb") << "chbAutomStoup"
                                    << "0" << 1523 << 'w' << 0.0 << "0";
        QTest::newRow("first code") << "seFirstCode"
                                    << "100" << 2032 << 'w' << 100.0 << "100";
        QTest::newRow("box width") << "sePiktoX"
                                   << "7.5" << 1577 << 'r' << 7.5 << "7.5";
        QTest::newRow("box height") << "sePiktoY"
                                    << "12" << 1583 << 'r' << 12.0 << "12.0";
        // Button groups store the id of the checked button, here in a byte; the groups further
        // down use 16 bits.
        QTest::newRow("desc colour") << "rgColor"
                                     << "1" << 1637 << 'b' << 1.0 << "1";
        QTest::newRow("colour symbols") << "chbPictColor"
                                        << "1" << 1706 << 'b' << 1.0 << "1";
        QTest::newRow("as text") << "chbPictText"
                                 << "1" << 1669 << 'b' << 1.0 << "1";
        QTest::newRow("big codes") << "chbBigCodes"
                                   << "0" << 1575 << 'b' << 0.0 << "0";
        QTest::newRow("control circle") << "sePrumKon"
                                        << "6.5" << 1870 << 'r' << 6.5 << "6.5";
        QTest::newRow("control font") << "seVelPismaV"
                                      << "3.5" << 1840 << 'r' << 3.5 << "3.5";
        QTest::newRow("centre dot") << "chbDot"
                                    << "1" << 1830 << 'b' << 1.0 << "1";
        QTest::newRow("course circle") << "sePrumTra"
                                       << "7" << 1852 << 'r' << 7.0 << "7.0";
        QTest::newRow("course font") << "seVelPisma"
                                     << "4.5" << 1846 << 'r' << 4.5 << "4.5";
        QTest::newRow("line width") << "seTloustka"
                                    << "0.35" << 1881 << 'r' << 0.35 << "0.35";
        QTest::newRow("line gap") << "seMezera"
                                  << "2.5" << 1834 << 'r' << 2.5 << "2.5";
        QTest::newRow("dot 6 8 9") << "chbDot689"
                                   << "0" << 1831 << 'b' << 0.0 << "0";
        QTest::newRow("code with number") << "chbSki"
                                          << "1" << 2021 << 'b' << 1.0 << "1";
        QTest::newRow("score numbers") << "chbScoreNum"
                                       << "0" << 2266 << 'b' << 0.0 << "0";
        QTest::newRow("adjust with pen") << "chbAdjust"
                                         << "0" << 2022 << 'b' << 0.0 << "0";
        QTest::newRow("adjust points") << "sePoints"
                                       << "4" << 1792 << 'w' << 4.0 << "4";
        QTest::newRow("font vertical") << "rgSklonPisma"
                                       << "1" << 1876 << 'w' << 1.0 << "1";
        // These two fields are padded to five characters, not six as the map corners are, so "
        // 1.25" has one leading space and "-2.50" none.
        QTest::newRow("pen after x") << "sePoKresbeX"
                                     << "1.25" << 1806 << 'r' << 1.25 << " 1.25";
        QTest::newRow("pen after y") << "sePoKresbeY"
                                     << "-2.5" << 1812 << 'r' << -2.5 << "-2.50";
        QTest::newRow("card fields") << "sedPolicek"
                                     << "30" << 2015 << 'w' << 30.0 << "30";
        QTest::newRow("fields in row") << "sedRadku"
                                       << "10" << 2013 << 'w' << 10.0 << "10";
        QTest::newRow("card width") << "sedSirka"
                                    << "100" << 2003 << 'w' << 100.0 << "100";
        QTest::newRow("card height") << "sedVyska"
                                     << "50" << 2005 << 'w' << 50.0 << "50";
        QTest::newRow("pages") << "rgPages"
                               << "2" << 2017 << 'w' << 2.0 << "2";
        QTest::newRow("horizontal") << "rgHorzOrientation"
                                    << "1" << 2011 << 'w' << 1.0 << "1";
        QTest::newRow("vertical") << "rgVertOrientation"
                                  << "1" << 2009 << 'w' << 1.0 << "1";
    }
    // Runs one table row: image the record, change one control and press OK, then check that the
    // expected bytes hold the value and that the bytes on both sides are as before. That catches a
    // wrong offset, a wrong width and a side effect on another field alike.
    void fieldStoredAtOffset()
    {
        QFETCH(QString, control);
        QFETCH(QString, input);
        QFETCH(int, offset);
        QFETCH(char, kind);
        QFETCH(double, stored);
        QFETCH(QString, reopened);
        const QByteArray before = settingsImage();
        {
            // The inner scope destroys this dialog before the second image is taken, so the result
            // cannot depend on a dialog that is still open.
            TFOptCourses dialog(nullptr, {});
            QVERIFY(enter(dialog, control, input));
            pressOk(dialog);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        const QByteArray after = settingsImage();
        QCOMPARE(after.size(), TEventSettings::RecordSize);
        const auto *at = reinterpret_cast<const uint8_t *>(after.constData()) + offset;
        const int size = kind == 'r' ? 6 : kind == 'w' ? 2 : 1;
        if (kind == 'r') {
            // The expected number is encoded the same way and compared byte by byte. A value such
            // as 0.35 has no exact binary form, so comparing decoded doubles could trip over
            // rounding. The conversion can fail, hence the check before it is dereferenced.
            const auto expected = doubleToReal48(stored);
            QVERIFY(expected);
            QCOMPARE(QByteArray(after.constData() + offset, 6),
                QByteArray(reinterpret_cast<const char *>(expected->data()), 6));
        } else if (kind == 'w') {
            // The 16-bit fields are signed and little-endian. Widening to double is exact for them
            // and lets all three kinds share one stored column.
            QCOMPARE(double(qFromLittleEndian<int16_t>(at)), stored);
        } else {
            QCOMPARE(double(*at), stored);
        }
        // Nothing else of the record moved.
        QCOMPARE(after.left(offset), before.left(offset));
        QCOMPARE(after.mid(offset + size), before.mid(offset + size));

        // A second dialog loads from the settings alone, so this checks reading and formatting,
        // where the first one checked parsing and storing.
        TFOptCourses again(nullptr, {});
        QCOMPARE(shown(again, control), reopened);
    }

    // Checks the opening state for stage 3, then that OK stores the value, marks the data changed
    // and calls the hooks in order.
    void okMarksChangedAndRefreshes()
    {
        QStringList calls;
        TOptCoursesHooks hooks;
        hooks.MovePicture
            = [&calls](double x, double y) { calls << QStringLiteral("move %1 %2").arg(x).arg(y); };
        hooks.RefreshWindows = [&calls] { calls << QStringLiteral("refresh"); };
        TFOptCourses dialog(nullptr, hooks);
        QCOMPARE(dialog.windowTitle(), LangText("Nastavení tratí", "Courses options"));
        QCOMPARE(dialog.PageControl1->currentWidget(), dialog.tbCourses);
        QCOMPARE(dialog.lbStageNo->text(), LangText("Etapa", "Stage no.") + ": 3");
        QCOMPARE(dialog.seBMPx->text(), QStringLiteral("  0.00"));
        QCOMPARE(dialog.seMerMapy->text(), QStringLiteral("15000"));
        dialog.seBMPx->setText(QStringLiteral("40.5"));
        pressOk(dialog);
        QVERIFY(DataChanged);
        // The picture is moved before the windows are refreshed. The untouched y corner is passed
        // along as 0, and the hook gets numbers, not the padded field text.
        QCOMPARE(calls, QStringList({"move 40.5 0", "refresh"}));
        // Only the current stage's map placement changes.
        QCOMPARE(EventSettingsBuf.MapCornerX[3], 40.5);
        QCOMPARE(EventSettingsBuf.MapCornerX[2], 0.0);
    }

    // Changes several kinds of control and the colour, then cancels. The record image must stay
    // identical, DataChanged false and both hooks uncalled.
    void cancelStoresNothing()
    {
        // The chooser replaces the modal colour dialog: it writes the pick through the reference
        // and returns true for accepted.
        SetColourChooser([](QColor &colour, QWidget *) {
            colour = QColor(1, 2, 3);
            return true;
        });
        const QByteArray before = settingsImage();
        bool hooked = false;
        TOptCoursesHooks hooks;
        hooks.MovePicture = [&hooked](double, double) { hooked = true; };
        hooks.RefreshWindows = [&hooked] { hooked = true; };
        TFOptCourses dialog(nullptr, hooks);
        dialog.seMerMapy->setText(QStringLiteral("4000"));
        dialog.seKMapam[0]->setText(QStringLiteral("300"));
        dialog.chbAutomDelek->setChecked(false);
        dialog.sedSirka->setValue(120);
        dialog.chbCodes->setChecked(true);
        dialog.btColorClick();
        // The dialog keeps the picked colour itself until OK, so CourseColour() already shows it
        // while the settings do not. Red is in the low byte: (1, 2, 3) gives 0x030201.
        QCOMPARE(dialog.CourseColour(), 0x030201u);
        dialog.findChild<QPushButton *>(QStringLiteral("btCancel"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(settingsImage(), before);
        QVERIFY(!DataChanged);
        QVERIFY(!hooked);
    }

    // Values with more decimals than their field shows, hidden fields and unknown bits of the
    // card flags survive opening the dialog and pressing OK untouched.
    void untouchedFieldsKeepTheirValues()
    {
        TEventSettings &s = EventSettingsBuf;
        // The field shows 0.437 as "0.44". Writing that text back would store 0.44 and change the
        // record, so OK has to leave a field alone when its text was not edited.
        s.LineWidth = 0.437;
        s.MapCornerX[3] = 12.345;
        s.MapScale[3] = 15.0001;
        s.StartDistance[2] = 0.1234;
        s.PlotterPenMoves[1] = 1.237;
        s.PlotterPenMoves[2] = -0.004;
        s.CheckCodeDuplicity = 0;
        s.F2007 = 0x0105;
        const QByteArray before = settingsImage();
        TFOptCourses dialog(nullptr, {});
        QVERIFY(!dialog.chbKontDuplKodu->isVisibleTo(&dialog));
        QVERIFY(!dialog.sePredKresbouX->isVisibleTo(&dialog));
        QCOMPARE(dialog.seTloustka->text(), QStringLiteral("0.44"));
        pressOk(dialog);
        QCOMPARE(settingsImage(), before);
        // OK marks the data changed even when no byte of the record differs.
        QVERIFY(DataChanged);
    }

    // Two boxes share one flag word: bit 0 is numbers, bit 1 is codes. Swapping them turns 0x0105
    // into 0x0106, and the remaining bits, 0x0104, must come through unchanged.
    void cardShowBits()
    {
        EventSettingsBuf.F2007 = 0x0105; // numbers shown, bit 3 not ours
        {
            TFOptCourses dialog(nullptr, {});
            QVERIFY(dialog.chbNumbers->isChecked());
            QVERIFY(!dialog.chbCodes->isChecked());
            dialog.chbNumbers->setChecked(false);
            dialog.chbCodes->setChecked(true);
            pressOk(dialog);
        }
        QCOMPARE(EventSettingsBuf.F2007, int16_t(0x0106));
        const QByteArray image = settingsImage();
        QCOMPARE(qFromLittleEndian<int16_t>(image.constData() + 2007), int16_t(0x0106));
    }

    // Follows a colour from the chooser through the preview shape into the record, then checks
    // that a cancelled choice is ignored.
    void chosenColourStored()
    {
        SetColourChooser([](QColor &colour, QWidget *) {
            colour = QColor(10, 20, 30);
            return true;
        });
        {
            TFOptCourses dialog(nullptr, {});
            // Magenta reads the same with red and blue swapped, so only the unequal parts chosen
            // below can show the byte order.
            QCOMPARE(dialog.CourseColour(), 0xFF00FFu);
            QCOMPARE(dialog.Shape1->palette().color(QPalette::Window), QColor(255, 0, 255));
            dialog.btColorClick();
            QCOMPARE(dialog.Shape1->palette().color(QPalette::Window), QColor(10, 20, 30));
            pressOk(dialog);
        }
        const QByteArray image = settingsImage();
        // (10, 20, 30) is 0A, 14, 1E in hex. With red lowest the number is 0x1E140A, stored
        // little-endian at offset 2026.
        QCOMPARE(qFromLittleEndian<uint32_t>(image.constData() + 2026), 0x1E140Au);

        // A colour dialog left with Cancel changes nothing.
        SetColourChooser([](QColor &colour, QWidget *) {
            // The colour is changed although false is returned, so the dialog must go by the
            // result and not by the reference.
            colour = QColor(99, 99, 99);
            return false;
        });
        TFOptCourses dialog(nullptr, {});
        dialog.btColorClick();
        QCOMPARE(dialog.CourseColour(), 0x1E140Au);
    }

    // Checks that edits in the card fields reach the example at once, while the settings wait for
    // OK.
    void exampleCardFollowsFields()
    {
        FakeCardExample *example = nullptr;
        SetCardExampleFactory([&example](QWidget *page) {
            auto made = std::make_unique<FakeCardExample>(page);
            // The raw pointer is taken before ownership leaves with the returned unique_ptr. It is
            // usable while the dialog keeps the example.
            example = made.get();
            return made;
        });
        TFOptCourses dialog(nullptr, {});
        QVERIFY(example);
        QCOMPARE(dialog.CardExample(), static_cast<TCardExample *>(example));
        QVERIFY(dialog.tbCard->isAncestorOf(example->view));
        // Filling the fields while loading does not feed the example.
        QVERIFY(example->calls.isEmpty());

        dialog.sedSirka->setValue(80);
        // One width change makes two calls, the size first and then the values. The height of 40
        // comes from the initial settings.
        QCOMPARE(example->calls, QStringList({"across 80x40", "show"}));
        QCOMPARE(example->last.Width, 80);
        dialog.rgHorzOrientation->button(1)->click();
        // Button 1 means right to left in this group; the vertical direction is a separate group
        // and stays as it was.
        QVERIFY(!example->last.LeftToRight);
        QVERIFY(example->last.TopToBottom);
        dialog.chbCodes->setChecked(true);
        QVERIFY(example->last.ShowCodes);
        QVERIFY(example->last.ShowNumbers);
        dialog.sedRadku->setValue(5);
        QCOMPARE(example->last.FieldsInRow, 5);
        // Changing the row length to 5 leaves the number of fields at 21, so the two are
        // independent.
        QCOMPARE(example->last.Fields, 21);
        dialog.rgPages->button(2)->click();
        QCOMPARE(example->last.Pages, 2);
        // The example's values reach the settings only through OK.
        QCOMPARE(EventSettingsBuf.CardWidth, int16_t(66));
    }
};

// With Qt Widgets included, QTEST_MAIN creates the QApplication that the dialogs need.
QTEST_MAIN(TestOptCourses)
#include "tst_optcourses.moc"
