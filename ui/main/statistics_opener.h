// Opens "Статистика" from its module, loaded the first time it is wanted.
#pragma once

#include "core/text/text.h"
#include "ui/statistics/module/statistics_entry.h"

#include <string>

class QWidget;
class TForm4;

// Throws AppError when the module cannot be loaded.
void OpenStatistics(QWidget* parent, const TForm4& keyboard, const std::string& historyPath, const Text& user,
                    const StatisticsWrites& writes);
