/*
 * Brings a text from a file, the clipboard or the menu's list to the start of a training. A new
 * text is prepared, named by its digest and copied into the program's folder; a listed one is read
 * back from that copy and checked against the digest. Both then go through Remember, which asks
 * the platform for the user's place and starts the training from the answer. The list read by
 * Refresh fills the menu and is also what OpenPassage searches, so an id is found there only after
 * a Refresh has been answered.
 */
#include "ui/main/text_shelf.h"

#include "core/history/training_log.h"
#include "core/text/app_error.h"
#include "core/texts/text_file.h"
#include "core/texts/text_line_source.h"
#include "ui/main/main_menu.h"
#include "ui/main/trainer_platform.h"
#include "ui/shell/error_box.h"
#include "ui/shell/qt_text.h"

#include <QAction>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <algorithm>

namespace {

// A pasted text is named by its first words.
constexpr std::size_t PastedTitleLength = 40;

// Only the first line counts, and one of up to 40 characters is kept whole. A longer one is cut at
// the last space at index 40 or before, so a word ending exactly at 40 characters survives. With
// no such space, or only one at the very start, which would leave nothing, it is cut at 40; with
// the dots the title has at most 43 characters.
Text PastedTitle(const Text& text)
{
    Text first = text.substr(0, text.find('\n'));
    if (first.size() <= PastedTitleLength)
        return first;
    const std::size_t space = first.rfind(' ', PastedTitleLength);
    return first.substr(0, space == Text::npos || space == 0 ? PastedTitleLength : space) + "...";
}

}  // namespace

// When set, it receives the message in place of the box, so nothing waits for a click.
std::function<void(const QString&)> InformationHook;

void ShowInformation(QWidget* parent, const Text& message)
{
    if (InformationHook) {
        InformationHook(ToQString(message));
        return;
    }
    QMessageBox::information(parent, ApplicationTitle, ToQString(message));
}

// Gives 64 lowercase hex digits, the form OpenKeptText insists on. It is taken over the prepared
// text, not the file's bytes, so two files that prepare to the same text share one copy.
std::string TextDigest(const Text& prepared)
{
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(prepared.data(), static_cast<qsizetype>(prepared.size())),
                                 QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

QString KeptTextPath(const std::string& sha256)
{
    return QString::fromLatin1(KeptTextsFolder) + QLatin1Char('/') + QString::fromStdString(sha256) +
           QStringLiteral(".txt");
}

bool KeepTextCopy(const Text& prepared, const std::string& sha256)
{
    // The name stands for the content, so a file already there is not written again; OpenKeptText
    // checks what it holds.
    if (QFileInfo::exists(KeptTextPath(sha256)))
        return true;
    if (!QDir().mkpath(QString::fromLatin1(KeptTextsFolder)))
        return false;
    // QSaveFile writes to a temporary file and renames it in commit, so a half-written copy never
    // gets the final name. A failed write makes commit return false, which is why the result of
    // write is not looked at.
    QSaveFile file(KeptTextPath(sha256));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(prepared.data(), static_cast<qint64>(prepared.size()));
    return file.commit();
}

// Gives the text or, as the second alternative, a message for the user: OpenStored shows it,
// OpenPassage throws it.
std::variant<std::shared_ptr<const Text>, Text> OpenKeptText(const std::string& sha256)
{
    const Text gone = cp1251::FromUtf8("Копии этого текста больше нет в папке тренажёра. Откройте его файл заново.");
    // Only a name of hex digits is looked for: the name comes from History.db.
    if (sha256.size() != 64 || sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
        return gone;
    const TextFileRead read = ReadTextFile(QFile::encodeName(KeptTextPath(sha256)).toStdString(), sha256);
    if (!read.bytes)
        return gone;
    // The copy is the prepared text itself; preparing it again only makes
    // sure it holds nothing else, and the digest that it is the same text.
    auto prepared = PrepareText(*read.bytes, EncodingGuess{TextEncoding::Windows1251, 0});
    if (!std::holds_alternative<PreparedText>(prepared) || TextDigest(std::get<PreparedText>(prepared).text) != sha256)
        return cp1251::FromUtf8("Копия этого текста в папке тренажёра изменена. Откройте его файл заново.");
    return std::make_shared<const Text>(std::move(std::get<PreparedText>(prepared).text));
}

TextShelf::TextShelf(QWidget* window, MainMenu& menu, TrainerPlatform& platform, StartText start, CurrentUser user)
    : QObject(window), window(window), menu(menu), platform(platform), start(std::move(start)), user(std::move(user)),
      lastFolder(QDir::homePath())
{
    connect(menu.OpenTextCommand, &QAction::triggered, this, &TextShelf::ChooseFile);
    connect(menu.PasteTextCommand, &QAction::triggered, this, &TextShelf::Paste);
    // The places change with every line typed: read again when the menu opens.
    connect(menu.TextsMenu, &QMenu::aboutToShow, this, &TextShelf::Refresh);
}

void TextShelf::ChooseFile()
{
    const QString path = QFileDialog::getOpenFileName(window, QStringLiteral("Открыть текст"), lastFolder,
                                                      QStringLiteral("Тексты (*.txt);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    // Remembered even if the file then proves unreadable, so the next dialog opens in the same
    // folder.
    lastFolder = QFileInfo(path).absolutePath();
    OpenFile(path);
}

void TextShelf::OpenFile(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    const TextFileRead read = ReadTextFile(QFile::encodeName(path).toStdString(), FromQString(fileName));
    if (!read.bytes) {
        ShowException(read.problem);
        return;
    }
    const auto prepared = PrepareText(*read.bytes);
    if (const auto* problem = std::get_if<TextProblem>(&prepared)) {
        ShowException(ProblemMessage(*problem, cp1251::FromUtf8("Файл «") + FromQString(fileName) + cp1251::FromUtf8("»")));
        return;
    }
    // Messages name the file with its extension, but the title drops the last suffix:
    // "notes.v2.txt" is listed as "notes.v2".
    Open(std::get<PreparedText>(prepared), FromQString(QFileInfo(path).completeBaseName()));
}

void TextShelf::Paste()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // With no clipboard the empty string leads to the same message as a clipboard without text.
    OpenPasted(clipboard ? clipboard->text() : QString());
}

void TextShelf::OpenPasted(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        ShowException(cp1251::FromUtf8("В буфере обмена нет текста"));
        return;
    }
    // Held in a variable because the view handed to PrepareText points into it. The encoding is
    // known here, so it is stated rather than guessed.
    const QByteArray utf8 = text.toUtf8();
    const auto prepared = PrepareText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                                      EncodingGuess{TextEncoding::Utf8, 0});
    if (const auto* problem = std::get_if<TextProblem>(&prepared)) {
        ShowException(ProblemMessage(*problem, cp1251::FromUtf8("Текст в буфере обмена")));
        return;
    }
    const PreparedText& pasted = std::get<PreparedText>(prepared);
    Open(pasted, PastedTitle(pasted.text));
}

void TextShelf::Open(const PreparedText& prepared, const Text& title)
{
    const std::string sha256 = TextDigest(prepared.text);
    // Without a copy the text trains all the same; only the menu cannot open it again.
    KeepTextCopy(prepared.text, sha256);
    // The text is copied into shared ownership: the platform's answer may come after the caller's
    // prepared text is gone.
    Remember(std::make_shared<const Text>(prepared.text), sha256, title, PreparationReport(prepared));
}

void TextShelf::OpenStored(const history::StoredText& stored)
{
    auto kept = OpenKeptText(stored.sha256);
    if (const Text* problem = std::get_if<Text>(&kept)) {
        ShowException(*problem);
        return;
    }
    // There is no preparation report for a stored text, so a message appears only if it was
    // already typed to its end.
    Remember(std::get<std::shared_ptr<const Text>>(kept), stored.sha256, stored.title, {});
}

std::optional<TextShelf::Passage> TextShelf::OpenPassage(std::int64_t id) const
{
    // Searches the list last read, so the position is as fresh as the last Refresh. An unknown id
    // gives nothing, whereas a copy that cannot be used throws.
    const auto stored =
        std::find_if(listed.begin(), listed.end(), [id](const history::StoredText& text) { return text.id == id; });
    if (stored == listed.end())
        return std::nullopt;
    auto kept = OpenKeptText(stored->sha256);
    if (const Text* problem = std::get_if<Text>(&kept))
        throw AppError(*problem);
    return Passage{std::make_unique<TextLineSource>(std::get<std::shared_ptr<const Text>>(kept),
                                                    static_cast<std::size_t>(stored->position)),
                   stored->title};
}

// History.db says where the user is in the text (nowhere yet for a new one);
// the training starts when it has answered, on the GUI thread.
void TextShelf::Remember(std::shared_ptr<const Text> text, const std::string& sha256, const Text& title,
                         const Text& report)
{
    history::TextToRemember remembered{user(), title, sha256, static_cast<std::int64_t>(text->size()),
                                       history::LocalIsoTime(std::chrono::system_clock::now())};
    // The shelf may be destroyed before the answer comes; the guarded pointer is then null and the
    // answer is dropped.
    QPointer<TextShelf> self(this);
    platform.RememberText(std::move(remembered), [self, text, title, report](std::optional<history::TextPlace> place) {
        if (!self)
            return;
        // These defaults stand when no place comes back: the training starts at the beginning and
        // the choice carries no id.
        TextChoice choice{text, 0, std::nullopt, title};
        Text message = report;
        if (place) {
            choice.id = place->id;
            choice.position = static_cast<std::size_t>(place->position);
            // For a text of 1200 characters, place 1199 is continued, while 1200 or more goes back
            // to 0.
            if (choice.position >= text->size()) {
                // Typed to its end before: once more from the start.
                choice.position = 0;
                message += (message.empty() ? "" : " ") +
                           cp1251::FromUtf8("Этот текст уже напечатан до конца: начинаем сначала.");
            }
        }
        // The box is modal, so the training starts only once the message has been closed.
        if (!message.empty())
            ShowInformation(self->window, message);
        self->start(choice);
        // Puts a text just remembered into the list without waiting for the menu to open.
        self->Refresh();
    });
}

void TextShelf::Refresh()
{
    QPointer<TextShelf> self(this);
    platform.ReadUserTexts(user(), [self](std::vector<history::StoredText> texts) {
        if (self)
            self->ShowList(std::move(texts));
    });
}

void TextShelf::ShowList(std::vector<history::StoredText> texts)
{
    // Deletion is put off to the event loop: a click on one of these entries leads through
    // OpenStored to a Refresh, and deleting the entry while its signal is still being delivered
    // would destroy the running handler.
    for (QAction* entry : entries)
        entry->deleteLater();
    entries.clear();
    listed = texts;
    for (const history::StoredText& stored : texts) {
        // A file's name may hold '&', which a menu takes for the mark of its key.
        QString caption = ToQString(TextMenuCaption(stored.title, static_cast<std::size_t>(stored.position),
                                                    static_cast<std::size_t>(stored.length)));
        // A title "R&D" becomes "R&&D", which the menu shows as "R&D".
        auto* entry = new QAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")), menu.TextsMenu);
        // The record is captured by value, since the list it comes from ends with this call.
        connect(entry, &QAction::triggered, this, [this, stored] { OpenStored(stored); });
        // Inserting before the same end mark keeps the entries in the order of the list.
        menu.TextsMenu->insertAction(menu.TextsListEnd, entry);
        entries.push_back(entry);
    }
}
