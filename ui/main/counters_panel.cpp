#include "ui/main/counters_panel.h"

#include "core/training/trainer.h"
#include "ui/main/gauge.h"
#include "ui/shell/fonts.h"
#include "ui/shell/qt_text.h"

#include <QLabel>

namespace {

// A control as designed: where it stands, and which edges it keeps its
// distance to when the client area is resized.
struct Placement {
    QRect design;
    bool right;          // anchored to the right edge instead of the left
    bool rightAligned;   // keeps its right edge as its text changes
};

QFont CaptionFont() { return MakeFont(Face::Tahoma, 13, true); }
const QColor White(255, 255, 255);

QLabel* MakeLabel(QWidget* client, const char* name, const QString& text, const QFont& font, const QColor& colour,
                  Qt::Alignment alignment)
{
    auto* l = new QLabel(text, client);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    l->setAlignment(alignment | Qt::AlignTop);
    l->setAutoFillBackground(true);
    l->setFocusPolicy(Qt::NoFocus);
    l->setTextFormat(Qt::PlainText);
    QPalette colours = l->palette();
    colours.setColor(QPalette::WindowText, colour);
    l->setPalette(colours);
    return l;
}

}  // namespace

void CountersPanel::CreateCounters(QWidget* client)
{
    CGauge1 = new TCGauge(client);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->SetRange(0, ErrorLimit);

    const auto label = [client](const char* name, const QString& text, const QFont& font, const QColor& colour,
                                Qt::Alignment alignment) { return MakeLabel(client, name, text, font, colour, alignment); };
    const QFont caption = CaptionFont();
    const QFont counter = MakeFont(Face::ArialBlack, 64, false);
    const QColor white = White;
    Label1 = label("Label1", QStringLiteral("Ошибки"), caption, white, Qt::AlignLeft);
    Label2 = label("Label2", QStringLiteral("Скорость, сим/мин"), caption, white, Qt::AlignLeft);
    Label3 = label("Label3", QStringLiteral("0"), counter, QColor(0, 255, 0), Qt::AlignRight);
    Label4 = label("Label4", QStringLiteral("Кол-во символов"), caption, white, Qt::AlignLeft);
    Label5 = label("Label5", QStringLiteral("0"), counter, QColor(255, 255, 0), Qt::AlignRight);
    Label6 = label("Label6", QStringLiteral("0"), MakeFont(Face::ArialBlack, 37, false), white, Qt::AlignRight);
    Label7 = label("Label7", QStringLiteral("Кол-во очков:"), caption, white, Qt::AlignLeft);
}

void CountersPanel::CreateBand(QWidget* client)
{
    WeakLettersLabel = MakeLabel(client, "WeakLettersLabel", QString(), CaptionFont(), White, Qt::AlignLeft);
    // In the band above the practice line, clear of the big letter's frame at y 40.
    WeakLettersLabel->move(8, 14);
    WeakLettersLabel->hide();
}

void CountersPanel::PlaceCounters(const QSize& size)
{
    const struct {
        QWidget* control;
        Placement place;
    } controls[] = {
        {CGauge1, {QRect(16, 237, 129, 129), false, false}},
        {Label1, {QRect(56, 213, 50, 16), false, false}},
        {Label2, {QRect(519, 213, 126, 16), true, false}},
        {Label3, {QRect(615, 253, 43, 90), true, true}},
        {Label4, {QRect(295, 213, 116, 16), true, false}},
        {Label5, {QRect(391, 253, 43, 90), true, true}},
        {Label6, {QRect(624, 328, 25, 52), true, true}},
        {Label7, {QRect(247, 357, 96, 16), true, false}},
    };
    // Everything keeps its distance to the bottom edge, and to the left or
    // the right edge as anchored.
    const QSize grown = size - DesignedClientArea;
    for (const auto& [control, place] : controls) {
        // The gauge keeps its designed size; labels size themselves to their text.
        const QSize wanted = control == CGauge1 ? place.design.size() : control->sizeHint();
        const int shift = place.right ? grown.width() : 0;
        const int left = place.rightAligned ? place.design.left() + place.design.width() - wanted.width() + shift
                                            : place.design.left() + shift;
        control->setGeometry(QRect(QPoint(left, place.design.top() + grown.height()), wanted));
    }
}

void CountersPanel::ShowTypedCount(std::int32_t count) { Label5->setText(ToQString(IntToStr(count))); }

void CountersPanel::ShowSpeedAndScore(std::int64_t speed, Extended score)
{
    Label3->setText(ToQString(IntToStr(speed)));
    Label6->setText(ToQString(FormatScore(score)));
}

void CountersPanel::ShowBand(std::string_view caption)
{
    if (!caption.empty()) {
        WeakLettersLabel->setText(ToQString(Text(caption)));
        WeakLettersLabel->resize(WeakLettersLabel->sizeHint());
    }
    WeakLettersLabel->setVisible(!caption.empty());
}
