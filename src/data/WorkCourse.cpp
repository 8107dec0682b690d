#include "data/WorkCourse.h"

TCourseSequence WorkCourse;
int32_t CurrentPartNumber = 0;

void ResetWorkCourse()
{
    WorkCourse = TCourseSequence {};
    CurrentPartNumber = 0;
}
