/*
 * Converts text between Windows-1251 bytes and Qt's UTF-16 strings, one character at a time.
 */
#include "ui/shell/qt_text.h"

#include <QList>


QString ToQString(const Text& text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text)
        out += QChar(static_cast<char16_t>(cp1251::ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

Text FromQString(const QString& text)
{
    Text out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Goes by whole code points, so an emoji, two UTF-16 units, becomes one '?' and not two.
    for (const char32_t c : text.toUcs4()) {
        const auto byte = cp1251::FromUnicode(c);
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}
