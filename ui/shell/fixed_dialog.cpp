#include "ui/shell/fixed_dialog.h"

#include "ui/shell/x_window.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

// The motif hints, the only way to offer a window manager fewer functions.
struct MotifHints {
    std::uint32_t flags, functions, decorations;
    std::int32_t inputMode;
    std::uint32_t status;
};
constexpr std::uint32_t MwmHintsFunctions = 1, MwmHintsDecorations = 2;
constexpr std::uint32_t MwmFuncMove = 4, MwmFuncClose = 32;
constexpr std::uint32_t MwmDecorBorder = 2, MwmDecorTitle = 8, MwmDecorMenu = 16;

// Qt offers every function when a window asks for no close box, so the
// hints are written here.
void OfferOnlyMoveAndClose(QWidget* window, bool closable)
{
    xcb_connection_t* c = XConnection();
    if (!c)
        return;
    const MotifHints hints{MwmHintsFunctions | MwmHintsDecorations, MwmFuncMove | (closable ? MwmFuncClose : 0u),
                           MwmDecorBorder | MwmDecorTitle | (closable ? MwmDecorMenu : 0u), 0, 0};
    const xcb_atom_t motif = Atom(c, AtomName::MotifWmHints);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), motif, motif, 32, 5,
                        &hints);
    xcb_flush(c);
}

}  // namespace

void GiveFixedFrame(QDialog* dialog, bool closable)
{
    dialog->setWindowFlags(closable ? FixedDialogFlags : UnclosableDialogFlags);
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
