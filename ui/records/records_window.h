// The records window and the ten-place record table behind it.
#pragma once

#include "core/records/record_table.h"
#include "core/text/text.h"

#include <QDialog>
#include <QPointer>
#include <cstdint>

class QPushButton;
class QTreeWidget;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    // Reads Records.dat; throws AppError when it cannot.
    explicit TForm3(QWidget* parent = nullptr);

    // Offers a finished training to the table and rewrites Records.dat when
    // it takes a place; throws AppError when the file cannot be written.
    void AddResult(const Text& userName, std::int32_t typedCount, std::int32_t elapsedSeconds);

    void LoadRecords();

    // Rebuilds the ten rows from the table and selects the last placed entry.
    void FillRecordList();

    int ShowModal() { return exec(); }

    const TRecordTable& RecordTable() const { return records.Table(); }
    std::int32_t NewRecordRow() const { return records.NewRecordRow(); }

    QTreeWidget* ListView1 = nullptr;
    QPushButton* Button1 = nullptr;

    void setVisible(bool visible) override;
    // OK is the only way out: Escape, the window manager's close box and
    // Alt+F4 close nothing.
    void reject() override {}

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();

    RecordBook records;
    QPointer<QWidget> lastFocus;
    // Where the frame's corner goes to centre a window of that outer size.
    QPoint CentredFrameCorner(const QSize& outer) const;
    void CheckCentre();

    bool positioned = false;   // on the screen, by the first showing
    bool checkCentre = false;  // until the first showing is framed
};

extern TForm3* Form3;
