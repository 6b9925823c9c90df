// What can be said of History.db without writing it: for "Статистика" before
// it shows anything, and for the note of trainings waiting to be written.
#pragma once

#include "core/history/history_store.h"

#include <cstdint>
#include <optional>
#include <string>

namespace history {

struct HistoryFileState {
    // Why History.db cannot be shown or will not take trainings; nothing when
    // it is good. Missing is no fault: no training ended yet.
    std::optional<HistoryError> problem;
    // Whether its trainings can be shown all the same (a file that may only
    // be read, a full disk, a file that is still good but locked).
    bool readable = false;
    // Trainings waiting beside it, in History-waiting.db, to be written into it.
    std::int64_t waiting = 0;
};

// Opens the file for reading (an older one is brought up to date first, as
// for the statistics), checks every page unless told not to (CheckPages),
// and counts the waiting trainings.
enum class Pages { Check, Skip };
HistoryFileState InspectHistory(const std::string& path = HistoryFileName, Pages pages = Pages::Check);

// Checks every page of the file (PRAGMA quick_check: on a 300 MB file about
// 0.6 s from the page cache and some seconds from the disk, so call it off
// the window's thread; an unchanged file that was found good is not read
// again in the same process). Throws the HistoryError that kept it from
// reading the file, or a Damaged one.
void CheckPages(const std::string& path = HistoryFileName);

// The reason of a problem, for a sentence about History.db: "файл занят
// другой программой". Windows-1251.
Text ProblemReason(HistoryError::Problem problem);

// The main window's note while trainings wait: "2 тренировки ждут записи в
// History.db: файл занят другой программой" (Windows-1251); empty when none wait.
Text WaitingNote(std::int64_t waiting, const std::optional<HistoryError>& problem);

}  // namespace history
