// The learner's texts and small per-user settings in History.db.
//
// A text is known by its user and the SHA-256 of its bytes: the same file
// opened again goes on where the user left it, a changed file is a new
// text. `length` and `position` count the characters of the text as it is
// prepared for training; `position` is the first one not yet typed right.
#pragma once

#include "core/history/history_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace history {

struct TextToRemember {
    Text user;
    Text title;
    std::string sha256;     // lower-case hex
    std::int64_t length = 0;
    std::string openedAt;   // ISO 8601 local time with offset (LocalIsoTime)
};

// Where a text stands for its user.
struct TextPlace {
    std::int64_t id = 0;        // texts.id, for trainings.text_id
    std::int64_t position = 0;  // where to go on
    friend bool operator==(const TextPlace&, const TextPlace&) = default;
};

// Adds the text for its user, or finds it (by sha256) and notes the new
// title and time of opening; returns its id and the position kept.
TextPlace RememberText(HistoryStore& store, const TextToRemember& text);

// Keeps how far the user got in the text (clamped to its length).
void SaveTextPosition(HistoryStore& store, std::int64_t textId, std::int64_t position);

struct StoredText {
    std::int64_t id = 0;
    Text title;
    std::int64_t length = 0;
    std::int64_t position = 0;
    std::string openedAt;
    std::string sha256;  // which text it is: the trainer keeps a copy by it
};
// The user's texts, the most recently opened first.
std::vector<StoredText> UserTexts(const HistoryStore& store, const Text& user);

// A setting of the user's (UTF-8 key and value); nothing when it was never set.
std::optional<std::string> UserSetting(const HistoryStore& store, const Text& user, const std::string& key);
void SetUserSetting(HistoryStore& store, const Text& user, const std::string& key, const std::string& value);
void EraseUserSetting(HistoryStore& store, const Text& user, const std::string& key);

}  // namespace history
