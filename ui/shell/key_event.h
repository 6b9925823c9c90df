// Qt's key event read into the key press the judgement takes: the rules and
// the key translation know nothing of Qt.
#pragma once

#include "core/key_translation/key_translation.h"

class QKeyEvent;

KeyPress KeyPressOf(const QKeyEvent& event);
