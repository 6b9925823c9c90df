/*
 * Builds a modal dialog with a row of lengths, a choice between words and a text passage, and a
 * start and a cancel button. The constructor presets the widgets from the previous choice, and
 * Choice reads the widgets back into a new TestChoice when asked. Nothing is stored in between:
 * the buttons and the box hold the state, and the box's index leads back into `texts`.
 */
#include "ui/speed_test/speed_test_dialog.h"

#include "ui/shell/fixed_dialog.h"
#include "ui/shell/qt_text.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

// The parameter `texts` is moved into the member of the same name, so the body must say
// this->texts: the bare name would mean the emptied parameter.
TSpeedTestDialog::TSpeedTestDialog(std::vector<TestTextChoice> texts, const TestChoice& last, QWidget* parent)
    : QDialog(parent), texts(std::move(texts))
{
    setWindowTitle(QStringLiteral("Проверка скорости"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* length = new QGroupBox(QStringLiteral("Длительность"), this);
    auto* lengthRow = new QHBoxLayout(length);
    auto* lengths = new QButtonGroup(this);
    for (std::size_t i = 0; i < speed_test::TestMinutes.size(); ++i) {
        LengthButtons[i] = new QRadioButton(QStringLiteral("%1 мин").arg(speed_test::TestMinutes[i]), length);
        lengths->addButton(LengthButtons[i]);
        lengthRow->addWidget(LengthButtons[i]);
        // The first length is checked to begin with, and a later match takes over because the
        // group is exclusive. If last.minutes is the third entry, the first button is checked,
        // then the third unchecks it; if it matches no entry, the first stays.
        LengthButtons[i]->setChecked(speed_test::TestMinutes[i] == last.minutes || i == 0);
    }
    layout->addWidget(length);

    auto* material = new QGroupBox(QStringLiteral("Материал"), this);
    auto* materialColumn = new QVBoxLayout(material);
    WordsButton = new QRadioButton(QStringLiteral("Слова"), material);
    TextButton = new QRadioButton(QStringLiteral("Отрывок текста, ещё не набранный:"), material);
    auto* materials = new QButtonGroup(this);
    materials->addButton(WordsButton);
    materials->addButton(TextButton);
    materialColumn->addWidget(WordsButton);
    materialColumn->addWidget(TextButton);
    TextBox = new QComboBox(material);
    // Items are added in the order of `texts`, so an item's index is also the index of its text.
    // Sorting or filtering the box would break Choice.
    for (const TestTextChoice& text : this->texts)
        TextBox->addItem(ToQString(text.caption));
    materialColumn->addWidget(TextBox);
    layout->addWidget(material);
    // The line added here is only a notice with no text behind it. It takes index 0 while `texts`
    // has size 0, which the bounds test in Choice turns down.
    if (this->texts.empty()) {
        TextButton->setEnabled(false);
        TextBox->setEnabled(false);
        TextBox->addItem(QStringLiteral("нет текстов, набранных не до конца"));
    }
    WordsButton->setChecked(true);
    // The remembered text may have left the list since. Then no id matches and the box keeps its
    // first item, still with the text material chosen.
    if (last.material == speed_test::Material::Text && !this->texts.empty()) {
        TextButton->setChecked(true);
        for (std::size_t i = 0; i < this->texts.size(); ++i)
            if (last.textId == this->texts[i].id)
                TextBox->setCurrentIndex(static_cast<int>(i));
    }
    // The signal fires on changes only, and the button was set before the connection exists, so
    // the starting state is applied by hand.
    TextBox->setEnabled(TextButton->isChecked());
    connect(TextButton, &QRadioButton::toggled, TextBox, &QWidget::setEnabled);

    Note = new QLabel(QStringLiteral("Ошибки не прерывают проверку, и в рекорды она не попадает.\n"
                                     "Время идёт с первой нажатой клавиши; Esc прерывает проверку без результата."),
                      this);
    Note->setTextFormat(Qt::PlainText);
    layout->addWidget(Note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    StartButton = new QPushButton(QStringLiteral("Начать"), this);
    StartButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(StartButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(StartButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    MakeFixedDialog(this);
}

TestChoice TSpeedTestDialog::Choice() const
{
    TestChoice choice;
    for (std::size_t i = 0; i < LengthButtons.size(); ++i)
        if (LengthButtons[i]->isChecked())
            choice.minutes = speed_test::TestMinutes[i];
    // Without a valid text the choice keeps its defaults, words and no textId, so Material::Text
    // is not returned without an id.
    if (TextButton->isChecked() && TextBox->currentIndex() >= 0 &&
        static_cast<std::size_t>(TextBox->currentIndex()) < texts.size()) {
        choice.material = speed_test::Material::Text;
        choice.textId = texts[static_cast<std::size_t>(TextBox->currentIndex())].id;
    }
    return choice;
}
