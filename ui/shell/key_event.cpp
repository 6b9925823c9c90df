#include "ui/shell/key_event.h"

#include <QKeyEvent>

KeyPress KeyPressOf(const QKeyEvent& event)
{
    // X's state mask, which Qt's xcb platform hands on as the native modifiers.
    constexpr quint32 XLockMask = 1u << 1;

    KeyPress press;
    const int key = event.key();
    if (key == Qt::Key_Delete)
        press.named = NamedKey::Delete;
    else if (key == Qt::Key_Backtab)
        press.named = NamedKey::Backtab;
    // Qt names the Latin keys by their ASCII characters, letters in upper case.
    if (key >= 0x20 && key <= 0x7E)
        press.asciiKey = static_cast<char>(key);
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    press.shift = modifiers.testFlag(Qt::ShiftModifier);
    press.control = modifiers.testFlag(Qt::ControlModifier);
    press.alt = modifiers.testFlag(Qt::AltModifier);
    press.meta = modifiers.testFlag(Qt::MetaModifier);
    const QString text = event.text();
    if (text.size() == 1 && !text[0].isSurrogate())
        press.character = text[0].unicode();
    else if (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        press.character = QChar::surrogateToUcs4(text[0], text[1]);
    press.keycode = event.nativeScanCode();
    press.capsLock = (event.nativeModifiers() & XLockMask) != 0;
    return press;
}
