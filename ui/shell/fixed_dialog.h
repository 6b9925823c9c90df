// Dialogs of one fixed size: a caption with a close box at most, never a
// minimise or maximise box, and no resizing.
#pragma once

#include <QMessageBox>

class QDialog;

inline constexpr Qt::WindowFlags FixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// The same without the close box.
inline constexpr Qt::WindowFlags UnclosableDialogFlags =
    FixedDialogFlags & ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
// A modal window whose contents gain from more room: it may be resized and
// maximised, but like every dialog never minimised.
inline constexpr Qt::WindowFlags ResizableDialogFlags = FixedDialogFlags | Qt::WindowMaximizeButtonHint;

// The frame of a fixed dialog, with or without a close box, told to the
// window manager too (which needs the dialog's X window, made now); call
// before the dialog is first shown. A dialog made at the start gives itself
// the frame when it is first shown, so that the start waits for no window
// it does not show.
void GiveFixedFrame(QDialog* dialog, bool closable);

// A dialog built from a layout, in that frame and of the layout's size.
void MakeFixedDialog(QDialog* dialog);

// A message box as wide as its longest line: Qt's box wraps a line longer
// than half the screen or 500 pixels, which would break up a sentence.
class FixedMessageBox : public QMessageBox {
public:
    FixedMessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void KeepLinesWhole();
};
