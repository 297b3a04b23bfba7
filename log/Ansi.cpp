#include "log/Ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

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

void FromAnsiInto(QString& out, std::string_view text)
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t;
        for (int b = 0; b < 256; ++b) {
            const QString one = FromAnsi(std::string(1, char(b)));
            t[size_t(b)] = one.size() == 1 ? one.at(0) : QChar(QChar::ReplacementCharacter);
        }
        return t;
    }();
    out.resize(qsizetype(text.size()));
    QChar* to = out.data();
    for (char c : text)
        *to++ = table[static_cast<unsigned char>(c)];
}

} // namespace qd
