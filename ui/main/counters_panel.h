// The counters of the main window: the error gauge, the speed, the count of
// correct keys and the score with their captions below the practice line,
// and the band above it; each keeps its designed distance to the edges as
// the client area grows. The designed names stay.
#pragma once

#include "core/text/number_format.h"

#include <QSize>
#include <cstdint>
#include <string_view>

class QLabel;
class QWidget;
class TCGauge;

// The client area as designed.
inline constexpr QSize DesignedClientArea(694, 383);

class CountersPanel {
public:
    TCGauge* CGauge1 = nullptr;  // the errors so far, a pie filling towards the limit
    QLabel* Label1 = nullptr;    // "Ошибки", the gauge's caption
    QLabel* Label2 = nullptr;    // "Скорость, сим/мин"
    QLabel* Label3 = nullptr;    // the speed
    QLabel* Label4 = nullptr;    // "Кол-во символов"
    QLabel* Label5 = nullptr;    // the count of correct keys
    QLabel* Label6 = nullptr;    // the score
    QLabel* Label7 = nullptr;    // "Кол-во очков:"
    QLabel* WeakLettersLabel = nullptr;  // the band above the line: the drilled letters, a source's caption

    // Created in their stacking order, later ones on top: the counters, then
    // whatever the window puts between, then the band.
    void CreateCounters(QWidget* client);
    void CreateBand(QWidget* client);
    // Places everything for a client area of `size`.
    void PlaceCounters(const QSize& size);

    void ShowTypedCount(std::int32_t count);
    void ShowSpeedAndScore(std::int64_t speed, Extended score);
    // Hidden when `caption` is empty.
    void ShowBand(std::string_view caption);
};
