#include "core/key_translation/key_translation.h"

#include "core/text/text.h"

namespace {

// The Latin character of the key, which names it with Ctrl: the layout's
// name of the key where it has one (or its Latin group has), else the key's
// place.
char LatinCharacter(const KeyPress& press)
{
    if (press.asciiKey >= 0x20 && press.asciiKey <= 0x7E)
        return press.asciiKey;
    if (const RussianKey* key = RussianKeyAt(press.keycode))
        return key->latin;
    // Without a keycode a Russian character still tells its key.
    if (press.character)
        if (const auto byte = cp1251::FromUnicode(*press.character))
            if (const RussianKey* key = RussianKeyTyping(*byte))
                return key->latin;
    return 0;
}

// Ctrl with a key of @, the letters, [ \ ] ^ _ gives a control code, as the
// desktop makes it for a Latin layout: Ctrl+A is 1, Ctrl+H 8 (Backspace),
// Ctrl+[ 27 (Escape). Nothing for any other key, which types as without Ctrl.
std::optional<unsigned char> ControlCode(const KeyPress& press)
{
    if (press.character && *press.character < 0x20)
        return static_cast<unsigned char>(*press.character);
    const char latin = LatinCharacter(press);
    if (latin >= '@' && latin <= '~')
        return static_cast<unsigned char>(latin & 0x1F);
    return std::nullopt;
}

}  // namespace

std::optional<unsigned char> JudgedKey(const KeyPress& press, bool russianLayoutEmulated)
{
    if (press.named == NamedKey::Delete)
        return std::nullopt;
    // Alt with a character key is a menu key or a window manager's, never
    // typing; Escape, Backspace, Enter and Tab stay what they are.
    if (press.alt || press.meta) {
        const bool printable = press.character && *press.character >= 0x20 && *press.character != 0x7F;
        if (printable || RussianKeyAt(press.keycode))
            return std::nullopt;
    }
    if (press.named == NamedKey::Backtab)
        return '\t';
    if (press.control)
        if (const auto code = ControlCode(press))
            return code;
    if (russianLayoutEmulated)
        if (const RussianKey* key = RussianKeyAt(press.keycode)) {
            const bool shifted = press.shift != (press.capsLock && key->letter);
            return shifted ? key->shifted : key->plain;
        }
    if (!press.character)
        return std::nullopt;
    return cp1251::FromUnicode(*press.character);
}
