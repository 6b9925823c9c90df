// "Цель на день…": minutes of practice a day for the current user, or none.
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QPushButton;
class QSpinBox;

class TDailyGoalDialog : public QDialog {
    Q_OBJECT
public:
    // `minutes`: the goal set now, 0 for none.
    explicit TDailyGoalDialog(std::int32_t minutes, QWidget* parent = nullptr);

    // The goal chosen, 0 for none (unticked, or 0 minutes).
    std::int32_t Minutes() const;

    QCheckBox* GoalBox = nullptr;
    QSpinBox* MinutesBox = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
