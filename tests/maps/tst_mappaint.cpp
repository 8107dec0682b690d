// The map window's overprint: which stages and courses are drawn, in which colour and order.
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/CourseOverprint.h"
#include "maps/CourseOverprintCourse.h"
#include "maps/MapEditState.h"
#include "maps/MapPaint.h"
#include "maps/OutputDevices.h"
#include "maps/OutputLayer.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

namespace {

// The pen colours of a recording, each run of one colour once.
QStringList colourRuns(const QStringList &calls)
{
    QStringList runs;
    for (const QString &call : calls) {
        if (!call.startsWith(QLatin1String("Style pen "))) continue;
        const QString colour = call.section(QLatin1Char(' '), 2, 2);
        if (runs.isEmpty() || runs.last() != colour) runs << colour;
    }
    return runs;
}

QString hex(uint32_t colour)
{
    return QString::number(colour, 16);
}

int32_t courseId(const QString &name)
{
    for (int32_t id = FirstRecord(rkCourse); id > 0; id = NextRecord(rkCourse)) {
        const int32_t at = CurrentRecordPos(rkCourse);
        const bool found = ReadRecordById(rkCourse, id) && CourseBuf.Name == name;
        GotoRecord(rkCourse, at);
        if (found) return id;
    }
    return 0;
}

void setShown(const QString &name, bool shown)
{
    const int32_t id = courseId(name);
    QVERIFY2(id > 0, qPrintable(name));
    QVERIFY(GetRecordById(rkCourse, id));
    CourseBuf.ShownOnMap = shown ? 1 : 0;
    WriteRecord(rkCourse);
}

} // namespace

class TestMapPaint : public QObject
{
    Q_OBJECT
    EventStore store;
    TEventSettings settings;
    TRecordingDevice screen;

    QStringList draw(const TMapSelection &selection = {})
    {
        screen.Calls.clear();
        DrawMapOverprint(selection);
        return screen.Calls;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        if (QTest::currentTestFailed()) return;
        for (const char *name : {"MAP-PLAIN", "MAP-S2", "MAP-S3"})
            setShown(QLatin1String(name), true);
        settings = EventSettingsBuf;
    }
    void init()
    {
        EventSettingsBuf = settings;
        EventSettingsBuf.CourseCircle = 6;
        EventSettingsBuf.ControlCircle = 5;
        EventSettingsBuf.LineWidth = 0.35;
        CurrentStage = 1;
        ResetOutputLayer();
        ResetOverprintState();
        OutputLayer().Screen = TScreenGeometry {25.4 / 150, 1.0, 0, 0};
        InstallOutputDevice(otScreen, &screen);
    }
    void cleanup() { InstallOutputDevice(otScreen, nullptr); }

    // Stages 2 and 3 ticked while stage 1 is current: their points come first in grey, then
    // stage 1's in the overprint colour; their shown courses are drawn grey in a first pass,
    // before stage 1's own; the current stage is back at the end.
    void backgroundStagesLieUnderTheCurrentStage()
    {
        EventSettingsBuf.ShowAllControls = 1;
        EventSettingsBuf.BackgroundStageMask = 0b110;
        QVERIFY(HasBackgroundCoursePass());
        const QStringList runs = colourRuns(draw());
        const QString grey = hex(BackgroundStageColor);
        const QString own = hex(OverprintColor);
        // Points: grey (stages 2, 3), then the current stage; courses: grey, then shown.
        const qsizetype pointsGrey = runs.indexOf(grey);
        QVERIFY2(pointsGrey >= 0, qPrintable(runs.join(' ')));
        const qsizetype firstOwn = runs.indexOf(own, pointsGrey);
        QVERIFY2(firstOwn > pointsGrey, qPrintable(runs.join(' ')));
        const qsizetype courseGrey = runs.indexOf(grey, firstOwn);
        QVERIFY2(courseGrey > firstOwn, qPrintable(runs.join(' ')));
        QVERIFY2(runs.indexOf(hex(ShownCourseColor), courseGrey) > courseGrey,
            qPrintable(runs.join(' ')));
        QCOMPARE(CurrentStage, 1);
    }

    // Off, only the current stage's line objects are drawn under the courses: nothing of a
    // background stage.
    void withoutAllControlsOnlyLinesAndCourses()
    {
        EventSettingsBuf.ShowAllControls = 0;
        EventSettingsBuf.BackgroundStageMask = 0;
        const QStringList runs = colourRuns(draw());
        QVERIFY(!runs.contains(hex(BackgroundStageColor)));
        QVERIFY(runs.contains(hex(ShownCourseColor)));
    }

    // Only stages within the event's stages other than the current one make a second pass.
    void backgroundPass_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("twoPasses");
        QTest::newRow("stage 2 under 1") << 0b10 << 1 << true;
        QTest::newRow("only the current stage") << 0b1 << 1 << false;
        QTest::newRow("stage 5 of 3") << 0b10000 << 1 << false;
        QTest::newRow("stage 1 under 3") << 0b1 << 3 << true;
        QTest::newRow("none") << 0 << 2 << false;
    }
    void backgroundPass()
    {
        QFETCH(int, mask);
        QFETCH(int, current);
        QFETCH(bool, twoPasses);
        EventSettingsBuf.BackgroundStageMask = uint16_t(mask);
        CurrentStage = current;
        QCOMPARE(HasBackgroundCoursePass(), twoPasses);
    }

    // A stage beyond the event's stages ticked as background: its courses are not drawn grey.
    void backgroundStageBeyondTheEventDrawsNoGreyCourses()
    {
        EventSettingsBuf.ShowAllControls = 0;
        EventSettingsBuf.BackgroundStageMask = 0b10000;
        QVERIFY(!colourRuns(draw()).contains(hex(BackgroundStageColor)));
    }

    // The course of the selected course element is drawn red, after every other course.
    void selectedCourseIsDrawnLastInRed()
    {
        EventSettingsBuf.ShowAllControls = 0;
        EventSettingsBuf.BackgroundStageMask = 0b110;
        TMapSelection selection;
        selection.Kind = skCourseElement;
        selection.Id = courseId(QStringLiteral("MAP-PLAIN"));
        selection.Detail[4] = selection.Id;
        const QStringList runs = colourRuns(draw(selection));
        const QString red = hex(SelectedCourseColor);
        QVERIFY2(runs.contains(red), qPrintable(runs.join(' ')));
        // No other course after the red one.
        const QStringList after = runs.mid(runs.indexOf(red));
        QVERIFY2(!after.contains(hex(BackgroundStageColor)), qPrintable(runs.join(' ')));
        QVERIFY2(!after.contains(hex(ShownCourseColor)), qPrintable(runs.join(' ')));
    }

    // The highlight of the selection is part of the drawing: a found point in its colour, a
    // control of the selected course in the highlight colour over the red course.
    void selectionHighlight_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("element");
        QTest::addColumn<QString>("colour");
        QTest::newRow("found point") << int(skPoint) << 0 << hex(FoundPointColor);
        QTest::newRow("course control")
            << int(skCourseElement) << int(ceControl) << hex(HighlightColor);
        QTest::newRow("leg") << int(skCourseElement) << int(ceLeg) << hex(HighlightColor);
        QTest::newRow("line") << int(skLine) << 0 << hex(SelectedCourseColor);
    }
    void selectionHighlight()
    {
        QFETCH(int, kind);
        QFETCH(int, element);
        QFETCH(QString, colour);
        EventSettingsBuf.ShowAllControls = 1;
        TMapSelection selection;
        selection.Kind = kind;
        if (kind == skPoint) {
            selection.Id = 33;
        } else if (kind == skLine) {
            selection.Id = 1;
            selection.Detail[4] = 1;
        } else {
            const int32_t id = courseId(QStringLiteral("MAP-PLAIN"));
            selection.Id = id;
            selection.Detail[0] = element;
            // Control 33 at position 3; the straight leg from position 1.
            selection.Detail[1] = element == ceControl ? 33 : 1;
            selection.Detail[2] = 3;
            selection.Detail[3] = 1;
            selection.Detail[4] = id;
        }
        const QStringList calls = draw(selection);
        // The highlight draws something after its style.
        const qsizetype at
            = calls.lastIndexOf(QRegularExpression(QStringLiteral("Style pen %1 .*").arg(colour)));
        QVERIFY(at >= 0);
        QVERIFY(calls.mid(at).filter(QRegularExpression("^(LineTo|Arc)")).size() > 0);
    }
};

QTEST_GUILESS_MAIN(TestMapPaint)
#include "tst_mappaint.moc"
