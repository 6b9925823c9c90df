// Opens "Статистика" from its module, loaded the first time it is wanted.
#pragma once

#include "core/text/text.h"

#include <string>

class QWidget;
class TForm4;

// Throws AppError when the module cannot be loaded.
// `historyNote`: the trainings waiting to be written, empty when none wait.
void OpenStatistics(QWidget* parent, const TForm4& keyboard, const std::string& historyPath, const Text& user,
                    const Text& historyNote = {});
