/*
 * Keeps texts and settings per user, each function preparing its own statement. The id that
 * RememberText returns is the one SaveTextPosition expects later. User names are converted to
 * UTF-8 for writing and for lookup alike, or the rows would not match.
 */
#include "core/history/texts.h"

namespace history {

TextPlace RememberText(HistoryStore& store, const TextToRemember& text)
{
    // The conflict branch leaves `position` alone: a text left at 120 comes back with 120, a new
    // one with 0.
    Statement upsert(store, "INSERT INTO texts(user, title, sha256, length, position, opened_at)"
                            " VALUES(?1, ?2, ?3, ?4, 0, ?5)"
                            " ON CONFLICT(user, sha256) DO UPDATE SET title = excluded.title,"
                            " opened_at = excluded.opened_at"
                            " RETURNING id, position");
    upsert.Bind(1, cp1251::ToUtf8(text.user))
        .Bind(2, cp1251::ToUtf8(text.title))
        .Bind(3, text.sha256)
        .Bind(4, text.length)
        .Bind(5, text.openedAt);
    upsert.Step();
    // Read before stepping on, while the statement still stands on the returned row.
    TextPlace place{upsert.Int(0), upsert.Int(1)};
    // RETURNING hands the row out before the statement is done: step it to
    // the end so that the change is in before the statement goes.
    while (upsert.Step()) {
    }
    return place;
}

void SaveTextPosition(HistoryStore& store, std::int64_t textId, std::int64_t position)
{
    // With a length of 500, 620 is stored as 500 and -3 as 0. An unknown id matches no row and
    // changes nothing.
    Statement update(store, "UPDATE texts SET position = max(0, min(?2, length)) WHERE id = ?1");
    update.Bind(1, textId).Bind(2, position);
    update.Step();
}

std::vector<StoredText> UserTexts(const HistoryStore& store, const Text& user)
{
    // Compared as instants, since the stored offsets may differ: 10:00+03:00 is earlier than
    // 09:00+01:00. The id settles ties.
    Statement query(store, "SELECT id, title, length, position, opened_at, sha256 FROM texts WHERE user = ?"
                           " ORDER BY unixepoch(opened_at) DESC, id DESC");
    query.Bind(1, cp1251::ToUtf8(user));
    std::vector<StoredText> texts;
    while (query.Step())
        texts.push_back({query.Int(0), cp1251::FromUtf8(query.String(1)), query.Int(2), query.Int(3),
                         query.String(4), query.String(5)});
    return texts;
}

std::optional<std::string> UserSetting(const HistoryStore& store, const Text& user, const std::string& key)
{
    Statement query(store, "SELECT value FROM user_settings WHERE user = ? AND key = ?");
    query.Bind(1, cp1251::ToUtf8(user)).Bind(2, key);
    // A missing row gives nullopt, which callers can tell from a stored empty value.
    if (!query.Step())
        return std::nullopt;
    return query.String(0);
}

void SetUserSetting(HistoryStore& store, const Text& user, const std::string& key, const std::string& value)
{
    Statement upsert(store, "INSERT INTO user_settings(user, key, value) VALUES(?, ?, ?)"
                            " ON CONFLICT(user, key) DO UPDATE SET value = excluded.value");
    upsert.Bind(1, cp1251::ToUtf8(user)).Bind(2, key).Bind(3, value);
    upsert.Step();
}

void EraseUserSetting(HistoryStore& store, const Text& user, const std::string& key)
{
    // Afterwards UserSetting returns nullopt for this key; erasing one that was not set does
    // nothing.
    Statement erase(store, "DELETE FROM user_settings WHERE user = ? AND key = ?");
    erase.Bind(1, cp1251::ToUtf8(user)).Bind(2, key);
    erase.Step();
}

}  // namespace history
