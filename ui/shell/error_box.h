// The error box of the trainer: the message with its full stop, the title
// "Стукотей", the error icon and OK. Its text also goes to standard error.
#pragma once

#include "core/text/text.h"

#include <QString>
#include <functional>

class QWidget;

extern const QString ApplicationTitle;  // "Стукотей"

void ShowException(const Text& message);

// Tests take the box's text instead of a modal box; returns the old hook.
using ErrorBoxHook = std::function<void(const QString& text)>;
ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook);
