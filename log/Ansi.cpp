#include "log/Ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qd {

QString FromAnsi(const std::string& text)
{
    QStringDecoder decode("windows-1252");
    return decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

std::string ToAnsi(const QString& text)
{
    QStringEncoder encode("windows-1252", QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encode(text);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace qd
