#include "ui/main/main_window.h"

#include <ctime>

TForm1* Form1 = nullptr;

TForm1::TForm1()
{
    generator = std::make_unique<LineGenerator>(random, LoadSequenceList("Default.txt"));
    random.SeedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    trainer = std::make_unique<Trainer>(*generator);
    setWindowTitle(QStringLiteral("Тренажер Стукотей"));
}

TForm1::~TForm1() = default;
