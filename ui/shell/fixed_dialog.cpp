#include "ui/shell/fixed_dialog.h"

#include "ui/shell/desktop_window.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

void GiveFixedFrame(QDialog* dialog, bool closable)
{
    dialog->setWindowFlags(closable ? FixedDialogFlags
                                    : FixedDialogFlags & ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
    // The hints go onto the native window, which is made for them now.
    dialog->winId();
    OfferOnlyMoveAndClose(dialog, closable);
}

void MakeFixedDialog(QDialog* dialog)
{
    GiveFixedFrame(dialog, true);
    if (QLayout* layout = dialog->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
}

FixedMessageBox::FixedMessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(icon, title, text, QMessageBox::Ok, parent)
{
    // Qt fixes the box's size itself.
    GiveFixedFrame(this, true);
}

// Qt lays the box out again, wrapping, when it is shown and whenever its
// layout is asked to; each time the lines are put back together.
bool FixedMessageBox::event(QEvent* event)
{
    const bool handled = QMessageBox::event(event);
    if (event->type() == QEvent::LayoutRequest)
        KeepLinesWhole();
    return handled;
}

void FixedMessageBox::showEvent(QShowEvent* event)
{
    QMessageBox::showEvent(event);
    KeepLinesWhole();
}

void FixedMessageBox::KeepLinesWhole()
{
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label || !label->wordWrap())
        return;
    label->setWordWrap(false);
    layout()->activate();
    setFixedSize(layout()->totalSizeHint());
}
