// "Тексты": the learner's own texts opened from a file or the clipboard, the
// texts opened before with how far the user got, and a copy of each kept in
// the working folder (Texts/<sha256>.txt, the text as prepared, Windows-1251)
// so that it opens again from the menu wherever the file went, or when it
// was pasted. History.db knows each text by user and that SHA-256: the same
// text opened again goes on where the user left it, a changed one is new.
#pragma once

#include "core/history/texts.h"
#include "core/session/training_session.h"
#include "core/texts/text_line_source.h"
#include "core/texts/text_preparation.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class MainMenu;
class QAction;
class QWidget;
class TrainerPlatform;

// Where the copies are kept, and how a text is named there.
inline constexpr const char* KeptTextsFolder = "Texts";
std::string TextDigest(const Text& prepared);  // SHA-256, lower-case hex
QString KeptTextPath(const std::string& sha256);
// Writes the copy through a temporary file; false when it cannot be written.
bool KeepTextCopy(const Text& prepared, const std::string& sha256);
// The copy read back, or what to tell the learner when it is gone or changed.
std::variant<std::shared_ptr<const Text>, Text> OpenKeptText(const std::string& sha256);

// An information box of the trainer (the title "Стукотей", OK); tests take
// its text through InformationHook instead.
void ShowInformation(QWidget* parent, const Text& message);
extern std::function<void(const QString&)> InformationHook;

class TextShelf : public QObject {
    Q_OBJECT
public:
    using StartText = std::function<void(const TextChoice&)>;
    using CurrentUser = std::function<Text()>;
    // The menu's actions are `menu`'s; `start` begins a training on a text.
    TextShelf(QWidget* window, MainMenu& menu, TrainerPlatform& platform, StartText start, CurrentUser user);

    // "Открыть текст…" with a file already chosen, and "Вставить текст" with
    // the clipboard's text: what the commands do after their dialog.
    void OpenFile(const QString& path);
    void OpenPasted(const QString& text);
    // The user's texts read again from History.db, for the menu.
    void Refresh();
    // The texts the menu lists, as History.db last told them.
    const std::vector<history::StoredText>& Listed() const { return listed; }

    // The lines of a listed text from where the user is, with its title.
    struct Passage {
        std::unique_ptr<TextLineSource> lines;
        Text title;
    };
    // Nothing when the menu no longer lists text `id`; AppError when its
    // copy is gone or changed.
    std::optional<Passage> OpenPassage(std::int64_t id) const;

private:
    void ChooseFile();
    void Paste();
    void Open(const PreparedText& prepared, const Text& title);
    void OpenStored(const history::StoredText& stored);
    void Remember(std::shared_ptr<const Text> text, const std::string& sha256, const Text& title, const Text& report);
    void ShowList(std::vector<history::StoredText> texts);

    QPointer<QWidget> window;
    MainMenu& menu;
    TrainerPlatform& platform;
    StartText start;
    CurrentUser user;
    std::vector<QAction*> entries;
    std::vector<history::StoredText> listed;
    QString lastFolder;
};
