#include "log/Ansi.h"

#include <QHash>
#include <QStringDecoder>
#include <array>

namespace qd {

QString FromAnsi(const std::string& text)
{
    QStringDecoder decode("windows-1252");
    return decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

// Qt's encoder writes the control byte 0x1A for a character the code page lacks; the program's
// texts get "?" there, as the rest of the world writes it, and never a control byte it did not have.
std::string ToAnsi(const QString& text)
{
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> h;
        for (int b = 0; b < 256; ++b) {
            const QString one = FromAnsi(std::string(1, char(b)));
            if (one.size() == 1 && one.at(0) != QChar(QChar::ReplacementCharacter))
                h.insert(one.at(0).unicode(), char(b));
        }
        return h;
    }();
    std::string out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;   // one character outside the code page, in two halves
        out += bytes.value(c.unicode(), '?');
    }
    return out;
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
