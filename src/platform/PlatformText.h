#pragma once
// The few texts the platform layer shows the user (port errors) are written as Czech/English
// pairs like every other text, but the text table lives higher up: it installs itself here.
// Until it does, the English text is used.

#include <QtCore/QString>

using TPlatformTextFunction = QString (*)(const QString &czech, const QString &english);

QString PlatformText(const QString &czech, const QString &english);
// nullptr goes back to English.
void SetPlatformTextFunction(TPlatformTextFunction function);
