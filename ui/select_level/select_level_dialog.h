// The level dialog: a slider from 1 to 16 over the letters of each level.
#pragma once

#include <QDialog>

class QSlider;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // QDialog::Accepted for OK, QDialog::Rejected otherwise.
    int ShowModal() { return exec(); }

    QSlider* TrackBar1 = nullptr;
};

extern TForm2* Form2;
