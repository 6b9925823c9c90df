// "Сбор сведеней": the dialog that asks for the user's name.
#pragma once

#include "core/text/text.h"

#include <QString>
#include <optional>

class QWidget;

// Nothing when the dialog was cancelled.
std::optional<QString> AskNameInDialog(QWidget* parent, const QString& current);

// The name as Records.dat and History.db keep it: line breaks and NUL would
// split it over lines of Records.dat.
Text NameFromInput(QString input);
