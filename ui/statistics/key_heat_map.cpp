/*
 * Draws a grey keyboard picture and lays error tints over it. The constructor cuts the picture
 * once from the on-screen keyboard; SetTallies stores the counts and picks the slowest letters;
 * SetScale changes the size; the last two ask for a repaint. Painting makes two passes over the
 * same key layout: first the letter keys, each from its own tally, then the number row, the full
 * stop and the Shifts from sums over several characters.
 */
#include "ui/statistics/key_heat_map.h"

#include "core/keyboard/keyboard.h"
#include "ui/keyboard/keyboard_window.h"
#include "ui/shell/fonts.h"
#include "ui/shell/qt_text.h"

#include <QPainter>
#include <algorithm>
#include <map>
#include <optional>
#include <cmath>

namespace {

// Every letter key grey, so that only the tints carry meaning.
KeyStates AllGrey()
{
    KeyStates states;
    states.UpperRowStates.fill(GreyKey);
    states.HomeRowStates.fill(GreyKey);
    states.LowerRowStates.fill(GreyKey);
    return states;
}

int KeysHeight()
{
    // The height is the lowest bottom edge in the layout, so it follows the layout when keys move.
    int bottom = 0;
    for (const KeyPlace& key : KeyboardLayout(KeyStates{}))
        bottom = std::max(bottom, key.y + key.height);
    return bottom;
}

// The letter a key's label stands for, as the lines ask for it.
bool IsLetterKey(const KeyPlace& key)
{
    // Keys with longer labels, or none, are not letters. The full stop is turned away although it
    // may stand in a row's string, because the second pass in paintEvent tints it.
    if (key.label.size() != 1)
        return false;
    for (const Text* row : {&UpperRowKeys, &HomeRowKeys, &LowerRowKeys})
        if (row->find(key.label[0]) != Text::npos && key.label != ".")
            return true;
    return false;
}

}  // namespace

KeyHeatMap::KeyHeatMap(const TForm4& keyboard, QWidget* parent) : QWidget(parent)
{
    // The picture is cut in device pixels while the keyboard's measures are logical, hence the
    // factor. At a ratio of 2, a left edge of 10 is pixel 20, and the cut is twice KeyboardWidth
    // across; setting the ratio on the result makes it draw at KeyboardWidth again.
    const QImage whole = keyboard.PaintWhole(AllGrey());
    const qreal ratio = whole.devicePixelRatio();
    keys = whole.copy(QRectF(keyboard.KeyboardLeft() * ratio, keyboard.KeyboardTop() * ratio, KeyboardWidth * ratio,
                             KeysHeight() * ratio)
                          .toRect());
    // The states grey the letter keys only; the digits, Shift and the other
    // keys keep the fingers' colours, which would read as error tints here.
    keys = keys.convertToFormat(QImage::Format_Grayscale8);
    keys.setDevicePixelRatio(ratio);
    setFixedSize(KeyboardWidth, KeysHeight());
}

QColor KeyHeatMap::Tint(double errorRate)
{
    // Green through yellow to red.
    const double share = std::clamp(errorRate / RedErrorRate, 0.0, 1.0);
    // A third of the hue circle is green and 0 is red. An error rate of 0.1 gives share 0.5 and
    // hue 1/6, which is yellow; 0.2 and above give hue 0, and no errors give 1/3. The last number
    // is the opacity, which lets the key's label show through.
    return QColor::fromHsvF(static_cast<float>((1.0 - share) / 3.0), 0.9f, 0.95f, 0.55f);
}

void KeyHeatMap::SetTallies(const std::vector<history::KeyTally>& newTallies)
{
    tallies = newTallies;
    std::vector<history::KeyTally> timed;
    // Space and backspace are left out as they have no letter to frame. A key with exactly
    // LeastTimedPresses counts.
    for (const history::KeyTally& tally : tallies)
        if (tally.timed >= LeastTimedPresses && tally.expected != ' ' && tally.expected != KeyBackspace)
            timed.push_back(tally);
    // The longest median comes first, and equal medians keep the order of the tallies, so the
    // marked keys do not change between calls with the same data.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.medianCorrectMs > b.medianCorrectMs; });
    slowest.clear();
    for (std::size_t i = 0; i < timed.size() && i < static_cast<std::size_t>(SlowKeysMarked); ++i)
        slowest += static_cast<char>(timed[i].expected);
    update();
}

void KeyHeatMap::SetScale(double newScale)
{
    // The painter is scaled by the same factor, so picture and widget size stay in step. The size
    // is always worked out from the unscaled keyboard, so repeated calls do not add up.
    scale = newScale;
    setFixedSize(static_cast<int>(std::lround(KeyboardWidth * scale)),
                 static_cast<int>(std::lround(KeysHeight() * scale)));
    update();
}

void KeyHeatMap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // From here on coordinates are those of the unscaled keyboard; tints, frames and times shrink
    // with the picture.
    if (scale != 1.0) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(scale, scale);
    }
    p.drawImage(QPoint(0, 0), keys);
    const QFont timeFont = MakeFont(Face::Tahoma, 11, true);
    p.setFont(timeFont);
    for (const KeyPlace& key : KeyboardLayout(KeyStates{})) {
        if (!IsLetterKey(key))
            continue;
        // Labels are compared with the upper-case form of the tally's character, and the first
        // match is taken.
        const auto tally = std::find_if(tallies.begin(), tallies.end(), [&](const history::KeyTally& t) {
            return UpperCase(Text(1, static_cast<char>(t.expected))) == key.label;
        });
        // A key never asked for stays grey, which also keeps the division below from a zero
        // divisor.
        if (tally == tallies.end() || tally->asked == 0)
            continue;
        // The tint is inset by 4 on each side so that the key's edge remains visible: a key 40
        // wide gets a tint 32 wide.
        const QRect face(key.x + 4, key.y + 4, key.width - 8, key.height - 8);
        p.fillRect(face, Tint(static_cast<double>(tally->missed) / tally->asked));
        if (slowest.find(static_cast<char>(tally->expected)) != Text::npos) {
            p.setPen(QPen(QColor(20, 20, 160), 3));
            p.setBrush(Qt::NoBrush);
            p.drawRect(face.adjusted(-1, -1, 1, 1));
            p.setPen(QColor(20, 20, 160));
            p.drawText(face.adjusted(0, 0, -1, -2), Qt::AlignRight | Qt::AlignBottom,
                       QString::number(tally->medianCorrectMs));
        }
    }
    // The rest of the keyboard, once the whole keyboard has been trained: the
    // number row and the full stop's key by the characters they type, each
    // Shift by the capitals and marks it is pressed for.
    struct Sum {
        int asked = 0, missed = 0;
    };
    // Characters typed with the same key are added up before the rate is taken: 3 missed of 10 and
    // 1 missed of 10 make 4 of 20, a rate of 0.2, not the sum of two rates.
    std::map<std::pair<KeyRow, int>, Sum> byKey;
    Sum leftShift, rightShift;
    for (const history::KeyTally& tally : tallies) {
        const std::optional<KeyTypingCharacter> key = KeyTyping(tally.expected);
        if (!key)
            continue;
        Sum& sum = byKey[{key->row, key->index}];
        sum.asked += tally.asked;
        sum.missed += tally.missed;
        if (key->shifted) {
            // Shift is pressed by the hand opposite to the character's, so a capital typed by the
            // left hand counts towards the right Shift.
            Sum& shift = key->hand == Hand::Left ? rightShift : leftShift;
            shift.asked += tally.asked;
            shift.missed += tally.missed;
        }
    }
    for (const KeyPlace& key : KeyboardLayout(KeyStates{})) {
        const Sum* sum = nullptr;
        if (key.picture == Picture::LeftShift) {
            sum = &leftShift;
        } else if (key.picture == Picture::RightShift) {
            sum = &rightShift;
        } else if (key.picture == Picture::KeyImage && (key.y == 0 || key.label == ".")) {
            // The position is turned back into the row and index that KeyTyping gives. In the
            // lower row the keys start at 103, so x = 103 + 2 * KeySize is index 2. A key without
            // an entry leaves the sum null and is not tinted.
            const auto found = byKey.find(key.y == 0 ? std::pair{KeyRow::Number, key.x / KeySize}
                                                     : std::pair{KeyRow::Lower, (key.x - 103) / KeySize});
            sum = found == byKey.end() ? nullptr : &found->second;
        }
        if (!sum || sum->asked == 0)
            continue;
        p.fillRect(QRect(key.x + 4, key.y + 4, key.width - 8, key.height - 8),
                   Tint(static_cast<double>(sum->missed) / sum->asked));
    }
}
