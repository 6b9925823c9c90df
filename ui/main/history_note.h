// The note of the trainings waiting to be written into History.db, and why:
// hidden while none wait. It stands just above the captions at the left,
// where the hints leave room, left of a big letter or of the end picture
// that reaches down there.
#pragma once

#include "core/text/text.h"

#include <QLabel>

class HistoryNoteLabel : public QLabel {
public:
    explicit HistoryNoteLabel(QWidget* client);

    // The note as History.db's writer tells it; hidden when empty.
    void Show(const Text& note);
    // Placed above the captions, whose top is `captionsTop`, clear of what
    // the practice line view draws.
    void Place(int captionsTop, const QRect& drawn);
};
