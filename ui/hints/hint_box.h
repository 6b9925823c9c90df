// The box that says why keys go wrong (a Latin layout, Caps Lock, the Shift
// of the wrong hand). It stands in a part of the client area that nothing
// else uses and takes no keys, so typing goes on while it shows; hidden, it
// leaves the window as it was.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

struct HintsShown;

class HintBox : public QWidget {
public:
    explicit HintBox(QWidget* parent);

    // Shows the hints that apply, in the first of the free areas it fits in
    // (or the first one, cut), or hides itself when none applies.
    void Show(const HintsShown& hints, const std::vector<QRect>& freeAreas);

    QString Text() const { return text; }
    // The box the text needs at most `width` wide.
    QSize SizeFor(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:

    QString text;
    QString shown;  // what the screen shows, where geometry() says
};

// The texts, as the learner reads them.
extern const QString LatinLayoutHint;
extern const QString CapsLockHint;
extern const QString OtherHandShiftHint;
