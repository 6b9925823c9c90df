// The level dialog: a slider from 1 to 16 under the two letters each level adds.
#pragma once

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;
class QSlider;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // QDialog::Accepted for OK, QDialog::Rejected otherwise.
    int ShowModal() { return exec(); }
    // Opened at `shown`: the level chosen, nothing when cancelled.
    std::optional<std::int32_t> ChooseLevel(std::int32_t shown);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void setVisible(bool visible) override;

private:
    QPointer<QWidget> lastFocus;
};

extern TForm2* Form2;
