#include "ui/keyboard/keyboard_window.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : QWidget(parent) {}

void TForm4::HighlightKey(const Text&) {}
