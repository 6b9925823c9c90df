#include "ui/shell/qt_text.h"

#include <QKeyEvent>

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
    for (const char32_t c : text.toUcs4()) {
        const auto byte = cp1251::FromUnicode(c);
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

KeyPress KeyPressOf(const QKeyEvent& event)
{
    // X's state mask, which Qt's xcb platform hands on as the native modifiers.
    constexpr quint32 XLockMask = 1u << 1;

    KeyPress press;
    press.key = static_cast<Qt::Key>(event.key());
    press.modifiers = event.modifiers();
    const QString text = event.text();
    if (text.size() == 1 && !text[0].isSurrogate())
        press.character = text[0].unicode();
    else if (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        press.character = QChar::surrogateToUcs4(text[0], text[1]);
    press.keycode = event.nativeScanCode();
    press.capsLock = (event.nativeModifiers() & XLockMask) != 0;
    return press;
}
