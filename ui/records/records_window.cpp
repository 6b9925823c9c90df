#include "ui/records/records_window.h"

#include "core/text/number_format.h"
#include "ui/shell/fixed_dialog.h"
#include "ui/shell/x_window.h"
#include "ui/shell/fonts.h"
#include "ui/shell/qt_text.h"

#include <QGuiApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <utility>
#include <iterator>

TForm3* Form3 = nullptr;

namespace {

QMargins FrameMargins(const QWidget* window)
{
    if (const std::optional<QMargins> extents = FrameExtents(window))
        return *extents;
    const QRect frame = window->frameGeometry(), client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

struct Column {
    const char* caption;
    int width;
    int smallestWidth;
    Qt::Alignment alignment;
};

constexpr Column Columns[] = {
    {"№", 50, 30, Qt::AlignLeft},
    {"Имя", 150, 150, Qt::AlignLeft},
    {"Очки", 101, 50, Qt::AlignHCenter},
    {"Символы", 101, 85, Qt::AlignHCenter},
    {"Скорость", 101, 85, Qt::AlignHCenter},
};

// The selected row is highlighted only while the list has the focus, so that
// a window reopened with the focus on OK shows no marked row until the user
// moves into the list.
class FocusedSelectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* view = qobject_cast<const QWidget*>(parent());
        if (view && !view->hasFocus())
            option->state &= ~QStyle::State_Selected;
    }
};

class RecordList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QTreeWidget::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QTreeWidget::focusOutEvent(event);
        viewport()->update();
    }
};

}  // namespace

TForm3::TForm3(QWidget* parent)
    : QDialog(parent, UnclosableDialogFlags)
{
    setWindowTitle(QStringLiteral("Рекорды"));
    setFixedSize(575, 368);
    // Arial's metric twin.
    setFont(MakeFont(Face::MSSansSerif, 16, true));

    ListView1 = new RecordList(this);
    ListView1->setGeometry(8, 24, 560, 289);
    ListView1->setFrameStyle(QFrame::Box | QFrame::Raised);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSortingEnabled(false);
    ListView1->setItemDelegate(new FocusedSelectionDelegate(ListView1));
    ListView1->setColumnCount(std::size(Columns));

    auto* headerItem = new QTreeWidgetItem;
    for (int i = 0; i < int(std::size(Columns)); ++i) {
        headerItem->setText(i, QString::fromUtf8(Columns[i].caption));
        headerItem->setTextAlignment(i, Columns[i].alignment | Qt::AlignVCenter);
    }
    ListView1->setHeaderItem(headerItem);

    QHeaderView* header = ListView1->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    for (int i = 0; i < int(std::size(Columns)); ++i)
        header->resizeSection(i, Columns[i].width);
    // QHeaderView knows one smallest width for all sections; each column has its own.
    connect(header, &QHeaderView::sectionResized, this, [header](int section, int, int newSize) {
        if (section >= 0 && section < int(std::size(Columns)) && newSize < Columns[section].smallestWidth)
            header->resizeSection(section, Columns[section].smallestWidth);
    });

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(236, 336, 105, 23);
    Button1->setFont(MakeFont(Face::MSSansSerif, 11, false));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(ListView1, Button1);
    ListView1->setFocus();

    LoadRecords();
}

void TForm3::LoadRecords()
{
    records.Load();
}

void TForm3::AddResult(const Text& userName, std::int32_t typedCount, std::int32_t elapsedSeconds)
{
    records.AddResult(userName, typedCount, elapsedSeconds);
}

void TForm3::FillRecordList()
{
    ListView1->clear();
    const TRecordTable& table = records.Table();
    for (int i = 0; i < RecordPlaces; ++i) {
        const TRecord& record = table[i];
        auto* row = new QTreeWidgetItem(ListView1);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        row->setText(0, QString::number(i + 1));
        row->setText(1, ToQString(record.Name));
        row->setText(2, ToQString(FormatScore(record.Score)));
        row->setText(3, QString::number(record.Characters));
        row->setText(4, QString::number(record.Speed));
        for (int c = 0; c < int(std::size(Columns)); ++c)
            row->setTextAlignment(c, Columns[c].alignment | Qt::AlignVCenter);
    }
    const std::int32_t marked = records.NewRecordRow();
    if (marked >= 0 && marked < RecordPlaces) {
        ListView1->setCurrentItem(ListView1->topLevelItem(marked));
    } else {
        ListView1->clearSelection();
    }
}

void TForm3::FormShow()
{
    FillRecordList();
}

void TForm3::setVisible(bool visible)
{
    if (visible && !positioned) {
        GiveFixedFrame(this, false);
        // Centred the first time by its outer size, frame included;
        // afterwards wherever the user dragged it. The frame is known only
        // once the window manager has framed the window: until then the
        // main window's frame stands in for it, and the place is checked
        // when the window comes up.
        positioned = true;
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        const QMargins frame = owner && owner->isVisible() ? FrameMargins(owner) : QMargins();
        const QPoint corner = CentredFrameCorner(size().grownBy(frame));
        move(corner + QPoint(frame.left(), frame.top()));
        checkCentre = true;
    }
    if (!visible)
        lastFocus = focusWidget();
    QDialog::setVisible(visible);
    // Hiding an active window moves its focus on to the next control; the
    // next opening must start where the user was when the window closed.
    if (visible && lastFocus)
        lastFocus->setFocus();
}

QPoint TForm3::CentredFrameCorner(const QSize& outer) const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return pos();
    const QRect area = screen->geometry();
    return QPoint(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                  area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

// Framed now, and placed where the window manager chose: put right, before
// the user can have moved it. Some window managers place a dialog their own
// way and let the program know only a moment later.
void TForm3::CheckCentre()
{
    if (!checkCentre || !isVisible())
        return;
    const QMargins frame = FrameMargins(this);
    if (frame.isNull())
        return;  // not framed yet, as far as the program knows
    checkCentre = false;
    const QPoint client = CentredFrameCorner(size().grownBy(frame)) + QPoint(frame.left(), frame.top());
    if (geometry().topLeft() != client)
        setGeometry(QRect(client, size()));
}

bool TForm3::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && checkCentre) {
        CheckCentre();
        QTimer::singleShot(250, this, &TForm3::CheckCentre);
    }
    return QDialog::event(event);
}

void TForm3::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    // There is no cancel button for Escape to press.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm3::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
