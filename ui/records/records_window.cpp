#include "ui/records/records_window.h"

#include "core/text/app_error.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent)
{
    if (!ReadWholeFile("Records.dat"))
        throw AppError::CannotOpen("Records.dat");
}

void TForm3::AddResult(const Text&, std::int32_t, std::int32_t) {}
