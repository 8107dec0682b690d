#pragma once
// Whole courses on the map: the loaded work course (all of it or one map part), a stored course
// plain or forked into branches, one branch section, and the control-description boxes printed
// at the description corners. Drawn through the output layer like the single points.

#include <cstdint>

struct TCourseRecord;

// Course colours (0x00BBGGRR), shared with the map window.
inline constexpr uint32_t ShownCourseColor = 0xFF00FF;
inline constexpr uint32_t PlainColor = 0xC0C0C0;
inline constexpr uint32_t SelectedCourseColor = 0x0000FF;
// Common points of a forked course; the loops and groups of the selected course.
inline constexpr uint32_t CommonPointColour = 0xFFFF00; // aqua
inline constexpr uint32_t ButterflyPointColour = 0x800000; // navy

// The loaded work course: part 0 all of it, else the map part of that number (a map exchange
// opens the next part). Controls between group marks carry their numbers in square brackets
// and no legs; free-order controls and free-order courses get no legs. On printer, bitmap and
// preview the description boxes follow at corners 605 and 606.
void DrawWorkCourse(int part, uint32_t colour);

// The course of that record id: a plain course through the work course, a forked one branch by
// branch (branches after the first dashed on the screen, hard legs twice as wide), its common
// points last in aqua. With `useShownColour`, a course marked as shown on the map is drawn in
// ShownCourseColor instead of PlainColor.
void DrawCourse(int32_t courseId, int part, uint32_t colour, bool useShownColour);

// The section of branch `branch` that holds `position`, from common point to common point, with
// labels placed clear of that branch's own legs.
void DrawCourseSection(const TCourseRecord &course, int position, int branch, uint32_t colour);

// The description box at corner 1 (point 605: the rows up to the course's split) or 2 (point
// 606: the rest) on the printer, bitmap, preview or screen canvas; nothing when the corner lies
// outside the print window or the device has no canvas.
void DrawDescriptionBox(int corner);
