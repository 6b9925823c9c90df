/*
 * Asks for the user's name in a modal input box and turns the answer into the program's own text
 * type.
 */
#include "ui/main/name_dialog.h"

#include "ui/shell/fixed_dialog.h"
#include "ui/shell/qt_text.h"

#include <QInputDialog>
#include <QLineEdit>

std::optional<QString> AskNameInDialog(QWidget* parent, const QString& current)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Сбор сведеней"));
    dialog.setLabelText(QStringLiteral("Как вас зовут?"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(current);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    // The search comes after the mode and the text are set, so that the edit exists and selectAll
    // covers the current name, which typing then replaces.
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        edit->setMaxLength(255);
        // Wide enough for the window manager to show the whole caption.
        edit->setMinimumWidth(280);
        edit->selectAll();
    }
    MakeFixedDialog(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

Text NameFromInput(QString input)
{
    // The characters are dropped, not replaced by a space: "Anna", a line break and "Lee" give
    // "AnnaLee".
    input.remove(u'\r');
    input.remove(u'\n');
    input.remove(QChar(u'\0'));
    return FromQString(input);
}
