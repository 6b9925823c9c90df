#include "ui/select_level/select_level_dialog.h"

#include <QSlider>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setRange(1, 16);
}
