/*
 * Holds the word-wrapped label of the history note, which starts hidden and is shown or hidden by
 * its text.
 */
#include "ui/main/history_note.h"

#include "ui/main/client_layout.h"
#include "ui/shell/qt_text.h"

HistoryNoteLabel::HistoryNoteLabel(QWidget* client) : QLabel(client)
{
    setObjectName(QStringLiteral("HistoryNote"));
    setWordWrap(true);
    hide();
}

void HistoryNoteLabel::Show(const Text& note)
{
    setText(ToQString(note));
    setVisible(!note.empty());
}

void HistoryNoteLabel::Place(int captionsTop, const QRect& drawn)
{
    // With word wrap the height depends on the width, so the placing asks for it.
    setGeometry(HistoryNotePlace(parentWidget()->width(), captionsTop, drawn,
                                 [this](int width) { return heightForWidth(width); }));
}
