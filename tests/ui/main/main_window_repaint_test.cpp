// A keystroke repaints only what it changed; what reaches the screen must be
// exactly what a paint of the whole client area shows.
#include "main_window_fixture.h"

#include "ui/main/gauge.h"
#include "ui/shell/qt_text.h"

#include <QAction>
#include <QLabel>
#include <QPaintEvent>
#include <string>

namespace {

// The same cells as a full paint draws: 20 x 34 px, with one more column and row for the shadow.
constexpr int LineX = 8, LineY = 64;
constexpr int CellW = 20, CellH = 34;

// Brings both pictures to one format without alpha, so that only the visible colours are compared.
QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// How many pixels differ and where, for the failure message.
std::string Difference(const QImage& a, const QImage& b)
{
    // Pictures of different sizes cannot be walked pixel by pixel, since reads beyond the smaller
    // one would be invalid.
    if (a.size() != b.size())
        return "sizes differ: " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " and " + std::to_string(b.width()) + "x" + std::to_string(b.height());
    QRect where;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // The rectangle begins null and grows to the box around every differing pixel,
                // which shows which part of the window was left stale.
                ++count;
                where |= QRect(x, y, 1, 1);
            }
    return std::to_string(count) + " pixels differ within " + std::to_string(where.x()) + "," +
           std::to_string(where.y()) + " " + std::to_string(where.width()) + "x" + std::to_string(where.height());
}

// Collects, in client coordinates, what the client area and its controls
// (opaque, so they get paint events of their own) are asked to paint.
class PaintedAreas : public QObject {
public:
    // The filter sits on the application, so it sees the events of the child controls too, without
    // one filter for each. The client is only pointed to, not owned, and must outlive this object.
    explicit PaintedAreas(QWidget* client) : client(client) { qApp->installEventFilter(this); }
    ~PaintedAreas() override { qApp->removeEventFilter(this); }

    // True only if nothing of the area is left once the painted parts are taken away; several
    // partial paints may cover it together.
    bool Covers(const QRect& area) const { return (QRegion(area) - painted).isEmpty(); }
    // A single shared pixel is enough, so its denial is the strict proof that an area was left
    // alone.
    bool Touches(const QRect& area) const { return painted.intersects(area); }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // Null for receivers that are not widgets, which the condition below then passes over.
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (event->type() == QEvent::Paint && widget && (widget == client || client->isAncestorOf(widget)))
            painted += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(client, QPoint()));
        // Only watches: returning true would swallow the event, and the widgets would not be
        // painted at all.
        return false;
    }

private:
    QWidget* client;
    // Adds up from construction on and is never cleared, so the object has to be made just before
    // the action under test.
    QRegion painted;
};

// Positions count from 1, as CursorPos does, and the shadow is included: cell 1 covers columns 8
// to 28 and cell 2 starts at 29.
QRect Cell(int position) { return QRect(LineX + (position - 1) * (CellW + 1), LineY, CellW + 1, CellH + 1); }

}  // namespace

TEST_F(MainWindowTest, TheScreenShowsTheWholePictureAfterEveryKindOfKeyAndDuringThePauses)
{
    Start();
    // Until the window is exposed there is no screen content to compare with.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    std::string step;
    // The reference is the whole client area painted afresh onto the screen,
    // which at a fractional scale rounds as the partial paint must.
    const auto expectWhole = [&](const std::string& when) {
        // The screen is taken first, since the full repaint would wipe out whatever a partial
        // paint had left wrong.
        const QImage screen = Rgb(OnScreen());
        Form1->ClientArea()->repaint();
        const QImage whole = Rgb(OnScreen());
        EXPECT_TRUE(screen == whole) << when << ": " << Difference(screen, whole);
    };
    // Stands in for the real waiting: notes the length and checks the screen in the midst of the
    // action, when the learner would be looking at it.
    platform.pause = [&](std::chrono::milliseconds ms) {
        pauses.push_back(static_cast<int>(ms.count()));
        expectWhole("the pause of " + std::to_string(ms.count()) + " ms after " + step);
    };
    const auto backspace = [] { QTest::keyClick(Form1, Qt::Key_Backspace); };

    // Turns on the mode in which a wrong key plants a marker; a later step triggers it again to
    // turn it off.
    Form1->N6->trigger();
    State().PracticeLine = W("аож");  // what the screen shows is still the line of the start
    // Each step goes on from the state the one before it left, so they cannot be reordered or
    // dropped singly. With "аож", for instance, the second а is wrong because о is due.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a correct key", [] { Type(Form1, QStringLiteral("а")); }},
        {"a wrong key planting a marker", [] { Type(Form1, QStringLiteral("а")); }},
        {"a key ignored on the marker", [] { Type(Form1, QStringLiteral("о")); }},
        {"Backspace erasing the marker", backspace},
        {"the next correct key", [] { Type(Form1, QStringLiteral("о")); }},
        {"the key completing the line", [] { Type(Form1, QStringLiteral("ж")); }},
        {"the count growing a digit",
         [this] {
             // From 9 the next correct key makes 10, so the counter's text gets wider.
             State().TypedCount = 9;
             Type(Form1, ToQString(State().CurrentChar()));
         }},
        {"a wrong key without correction",
         [] {
             Form1->N6->trigger();
             Type(Form1, QStringLiteral("ъ"));
         }},
        {"the single letter switched on", [] { Form1->N8->trigger(); }},
        {"a correct key in the single letter",
         [this] { Type(Form1, ToQString(State().CurrentChar())); }},
        {"a correct key in the single letter after widening the window",
         [this] {
             // The letter is centred on the outer width, so widening the window moves it; the key
             // after that must repaint it at the new place.
             SetOuterWidth(802);
             Type(Form1, ToQString(State().CurrentChar()));
         }},
        {"the single letter switched off", [] { Form1->N8->trigger(); }},
        {"a marker of the line erased at its end",
         [this, backspace] {
             // The marker is the last character, so erasing it leaves the cursor past the end of
             // the line with no further letter typed.
             State().PracticeLine = W("а~");
             State().CursorPos = 1;
             Type(Form1, QStringLiteral("а"));
             backspace();
         }},
        {"the fortieth error",
         [this] {
             // One below the limit, so the wrong key that follows ends the training; the dialog's
             // answer has to be ready before it.
             State().ErrorCount = 39;
             WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
             Type(Form1, QStringLiteral("ъ"));
         }},
        {"a new training", [] { Form1->N3->trigger(); }},
    };
    for (const auto& [name, act] : steps) {
        // Set before the action, because the pause handler names the step while the action is
        // still running.
        step = name;
        act();
        expectWhole(step);
    }
    // Pins the number, order and length of the pauses, and shows that the checks within them did
    // run.
    EXPECT_EQ(pauses, (std::vector<int>{100, 100, 3000}));
    EXPECT_TRUE(State().AwaitingFirstKey) << "the last step started a training";
}

TEST_F(MainWindowTest, ACorrectKeyRepaintsItsTwoCellsAndTheCounterAndNothingElse)
{
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    // Made after the window is exposed and right before the key, so the first full paint is not
    // counted.
    PaintedAreas areas(Form1->ClientArea());
    Type(Form1, ToQString(State().CurrentChar()));
    // Stops here if the key was not judged correct, as the areas below hold for a correct key
    // only.
    ASSERT_EQ(State().TypedCount, 1);

    EXPECT_TRUE(areas.Covers(Cell(1))) << "the cell left behind";
    EXPECT_TRUE(areas.Covers(Cell(2))) << "the new current cell";
    EXPECT_TRUE(areas.Covers(Form1->Label5->geometry())) << "the count of correct keys";
    // Beyond the pixel of reach a fractional scale needs around a cell.
    EXPECT_FALSE(areas.Touches(Cell(3).adjusted(1, 0, 0, 0)));
    // A correct key leaves the error count as it was, so the gauge drawn from it has nothing new
    // to show.
    EXPECT_FALSE(areas.Touches(Form1->CGauge1->geometry()));
    EXPECT_FALSE(areas.Touches(Form1->Label3->geometry()));
}
