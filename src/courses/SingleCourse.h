#pragma once
// Building one individual course by control codes. The editor works on a copy of the stored
// course: every insert and removal goes to the copy (and to the course buffer, so the map
// window and the course-setting bar show it), and only Save writes it over the stored record.
// Discard reads the stored course back into the buffer, so nothing after a cancel sees the
// copy. Every refusal is told to the user and leaves the copy as it was.

#include "data/CourseRecord.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <vector>

// What the course-setting windows ask of the map window; an empty hook does nothing.
struct TCourseDisplayHooks
{
    // Shows the course buffer in the course-setting bar.
    std::function<void()> ShowCourseInfo;
    std::function<void()> RepaintMap;
    // Selects the course of that name in the course-setting bar and on the map.
    std::function<void(const QString &name)> SelectCourse;
    // Zooms the map to the rectangle of the two points.
    std::function<void(int fromCode, int toCode)> ZoomMapToLeg;
    // Draws the leg, and a control with its number, in red; `circle` in mm.
    std::function<void(int fromCode, int toCode)> DrawLeg;
    std::function<void(int code, double circle)> DrawCourseControl;
    // Draws the course buffer on the map over the stored courses (shown) or takes it away.
    std::function<void(bool shown)> ShowWorkCourse;
};

class TSingleCourseEdit
{
public:
    explicit TSingleCourseEdit(TCourseDisplayHooks hooks = {});

    // Reads the course with that id into the copy and lists the stage's points. False when it
    // cannot be read.
    bool Load(int32_t courseId);

    int32_t CourseId() const { return FCourseId; }
    const TCourseRecord &Work() const { return FWork; }

    // The stage's controls, auxiliary points and map exchanges in number order, its start
    // numbers and its finish numbers minus 20.
    const std::vector<int> &SourceCodes() const { return FSource; }
    const std::vector<int> &StartNumbers() const { return FStarts; }
    const std::vector<int> &FinishNumbers() const { return FFinishes; }
    // The number right-aligned in 3 characters, as the lists show it.
    static QString CodeText(int code);
    // The course list: "S:1", the codes of positions 1..N, "F:1".
    QStringList CourseItems() const;
    QString StartItem() const;
    QString FinishItem() const;

    // Puts the code after course item `item` (0 the start); -1 when nothing changed (the
    // finish item, a duplicate refused, an edit the course cannot take), else the index of the
    // new item.
    int Include(int code, int item);
    // Takes course item `item` out; the start and finish items are refused. False when nothing
    // changed.
    bool Exclude(int item);
    // A code typed by the user: checked, the point added when the user wants it, then put
    // after course item `item`. Returns the index of the new item, -1 when nothing was
    // inserted. `added` tells whether a new point was added to the source list.
    int IncludeTyped(int code, int item, bool &added);
    void SetStart(int number);
    // `number` as the finish lists show it: the finish code minus 20.
    void SetFinish(int number);

    // Writes the copy over the stored course. False when it cannot be found any more.
    bool Save();
    // Reads the stored course back into the course buffer and shows it.
    void Discard();

private:
    void show();
    void listPoints();

    TCourseDisplayHooks FHooks;
    int32_t FCourseId = 0;
    TCourseRecord FWork;
    std::vector<int> FSource;
    std::vector<int> FStarts;
    std::vector<int> FFinishes;
};
