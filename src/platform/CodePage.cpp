#include "platform/CodePage.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

namespace {
constexpr const char *kCodePage = "windows-1250";
}

QByteArray ToAnsi(const QString &text)
{
    // A fresh encoder per call: the converters keep state and must not be shared.
    QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString FromAnsi(const QByteArray &bytes)
{
    return FromAnsi(bytes.constData(), bytes.size());
}

QString FromAnsi(const char *data, qsizetype size)
{
    QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
    return decoder.decode(QByteArrayView(data, size));
}
