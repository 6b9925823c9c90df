// The edge between Qt's Unicode strings and the trainer's Windows-1251 text.
#pragma once

#include "core/text/text.h"

#include <QString>
#include <optional>

QString ToQString(const Text& text);
// What the code page cannot hold becomes '?'.
Text FromQString(const QString& text);
