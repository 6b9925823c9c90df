// One judged keystroke through the real windows on the offscreen platform:
// the key event into the main window, the training rules, the synchronous
// repaint of the main window, the lit key moved on the keyboard window, and
// whatever paints the event loop still owes afterwards (the labels).
#include "bench/bench.h"

#include "core/key_translation/key_translation.h"
#include "ui/keyboard/keyboard_window.h"
#include "ui/main/main_window.h"
#include "ui/main/trainer_platform.h"
#include "ui/records/records_window.h"
#include "ui/select_level/select_level_dialog.h"
#include "ui/shell/qt_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The key for the next character, as a Russian layout delivers it, or, with
// the Russian layout emulated, as a US layout does on the same physical key.
void Press(QWidget* window, const Text& next, bool usLayout)
{
    QString text = ToQString(next);
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    quint32 keycode = 0;
    if (usLayout) {
        const unsigned char byte = static_cast<unsigned char>(next.at(0));
        const RussianKey* key = RussianKeyTyping(byte);
        if (key == nullptr)
            return;
        if (byte != key->plain)
            modifiers = Qt::ShiftModifier;
        text = QString(QChar(key->latin));
        keycode = key->keycode;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, modifiers, keycode, 0, 0, text);
    QApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, modifiers, keycode, 0, 0, text);
    QApplication::sendEvent(window, &release);
    QApplication::processEvents();
}

// The desktop with a name given at once, and without the pauses: the 100 ms
// pause after a line is a sleep by design, not work.
class BenchPlatform final : public DesktopPlatform {
public:
    std::optional<QString> AskName(QWidget*, const QString&) override { return QStringLiteral("Замер"); }
    void Pause(std::chrono::milliseconds) override {}
};

}  // namespace

int KeystrokeBenchmark(int keys, bool usLayout)
{
    ShippedDataDirectory directory;

    BenchPlatform platform;
    Form1 = new TForm1(&platform);
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    Form4->show();
    Form1->show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    if (usLayout)
        Form1->RussianLayoutOption->trigger();
    const char* what = usLayout ? "keystroke, ЙЦУКЕН on a US layout" : "keystroke";

    const Trainer& trainer = Form1->Session().Rules();
    const int warmUp = 64;
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(keys));
    const double cpuBefore = CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    for (int i = 0; i < warmUp + keys; ++i) {
        const Text next = trainer.State().CurrentChar();
        if (i == warmUp)
            micros.clear();
        const auto start = std::chrono::steady_clock::now();
        Press(Form1, next, usLayout);
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = CpuSeconds() - cpuBefore;
    const int typed = trainer.State().TypedCount;
    const int level = trainer.State().Level;

    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[std::min(micros.size() - 1, std::size_t(q * micros.size()))]; };
    std::printf("%s: %d correct keys through TForm1 and TForm4 offscreen (typed %d, level %d at the end)\n",
                what, keys, typed, level);
    std::printf("%s: median %.3f ms, p99 %.3f ms, max %.3f ms (target: median under 0.5 ms)\n",
                what, at(0.5) / 1000, at(0.99) / 1000, micros.back() / 1000);
    std::printf("%s: process CPU %.3f ms per key over %.2f s\n", what, cpu / (warmUp + keys) * 1000, wall);

    delete std::exchange(Form4, nullptr);
    delete std::exchange(Form3, nullptr);
    delete std::exchange(Form2, nullptr);
    delete std::exchange(Form1, nullptr);
    // Every key must have been judged correct, or the figures mean nothing.
    return typed == warmUp + keys ? 0 : 1;
}
