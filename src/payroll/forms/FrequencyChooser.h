#pragma once
// FrequencyChooser, captioned kChooseFrequencyCaption: the list of the four
// frequencies.
// OK gives the chosen code ("M", "F", "W", "K"); anything else an empty code,
// on which the calling command stops without a word.

#include <QDialog>

class QListWidget;

namespace lark::payroll {

class FrequencyChooser : public QDialog {
    Q_OBJECT
public:
    explicit FrequencyChooser(QWidget* parent = nullptr);

    // The code of the chosen frequency once accepted; empty otherwise.
    QString frequencyCode() const;

    // Shows the dialog modally and returns the code (empty when cancelled).
    static QString choose(QWidget* parent = nullptr);

private:
    QListWidget* m_list;
};

}  // namespace lark::payroll
