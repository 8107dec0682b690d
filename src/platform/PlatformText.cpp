/*
 * Chooses between the two languages through one replaceable function pointer, with English while
 * it is null.
 */
#include "platform/PlatformText.h"

namespace {
TPlatformTextFunction textFunction = nullptr;
}

QString PlatformText(const QString &czech, const QString &english)
{
    return textFunction ? textFunction(czech, english) : english;
}

void SetPlatformTextFunction(TPlatformTextFunction function)
{
    textFunction = function;
}
