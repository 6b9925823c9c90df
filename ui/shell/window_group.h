// Keeps the trainer's windows together as one program on the desktop,
// whatever the window manager does with each of them: the docked strip goes
// and comes back with the main window, a modal dialog is never left
// minimised where no one sees it, the keys come back to the main window when
// a dialog closes, and the main window stays clear of the strip and above it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// A modal window that is never minimised, whatever the window manager
// offers (openbox offers it to every dialog): minimised all the same, it
// comes back at once with the main window. Set before the window is shown.
inline constexpr const char* NeverMinimisedProperty = "stukoteiNeverMinimised";
// Set on such a window where the window manager cannot minimise it but hides
// it while another program is in use and shows it again with the program
// (kwin, which does so with every tool window): that hiding is left alone.
inline constexpr const char* HiddenWithProgramProperty = "stukoteiHiddenWithProgram";
void NeverMinimise(QWidget* window);

class WindowGroup : public QObject {
public:
    WindowGroup(QWidget* mainWindow, QWidget* strip);
    ~WindowGroup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MainStateChanged();
    void StackStripUnderMain();
    void StripPressed();
    void ModalMinimised(QWidget* modal);
    void BringBack(QWidget* modal);
    void DialogClosed();
    void KeepClearOfStrip();

    QPointer<QWidget> main;
    QPointer<QWidget> strip;
    QPointer<QWidget> minimisedModal;  // went down with the main window
    QTimer settle;                     // a drag ends when the moves stop
};
