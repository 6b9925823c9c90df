// "Проверка скорости…": the length of the test and its material, real words
// or a passage of one of the learner's texts not typed yet.
#pragma once

#include "core/speed_test/speed_test.h"
#include "core/text/text.h"

#include <QDialog>
#include <array>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// A text the test can take a passage of.
struct TestTextChoice {
    std::int64_t id = 0;  // texts.id
    Text caption;         // as the texts menu names it: "Мастер и Маргарита — 37 %"
};

struct TestChoice {
    std::int32_t minutes = 1;
    speed_test::Material material = speed_test::Material::Words;
    std::optional<std::int64_t> textId;  // with Material::Text
    bool operator==(const TestChoice&) const = default;
};

class TSpeedTestDialog : public QDialog {
    Q_OBJECT
public:
    // `texts`: the learner's texts not typed to their end; `last`: the choice
    // made before, shown again.
    TSpeedTestDialog(std::vector<TestTextChoice> texts, const TestChoice& last, QWidget* parent = nullptr);

    TestChoice Choice() const;

    std::array<QRadioButton*, speed_test::TestMinutes.size()> LengthButtons{};
    QRadioButton* WordsButton = nullptr;
    QRadioButton* TextButton = nullptr;
    QComboBox* TextBox = nullptr;
    QLabel* Note = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    std::vector<TestTextChoice> texts;
};
