/*
 * Runs a message box from the stack in its own event loop, so the call returns only once the box
 * has been closed.
 */
#include "ui/main/about_dialog.h"

#include "ui/shell/fixed_dialog.h"

#include <QPushButton>

void ShowAboutBox(QWidget* parent)
{
    FixedMessageBox box(QMessageBox::Information, QStringLiteral("О программе"),
                        QStringLiteral("Программа-тренажер Стукотей версия 1.0 для набора текста  \"вслепую\".\n\n"
                                       "Разработчики Стукотея, 2026"),
                        parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}
