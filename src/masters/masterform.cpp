#include "masters/masterform.h"

#include "platform/formcombo.h"
#include "platform/formwidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quendra {

QLabel* addRow(QGridLayout* grid, const QString& labelName, const QString& caption, QWidget* field)
{
    QWidget* parent = grid->parentWidget();
    auto* label = new QLabel(caption, parent);
    label->setObjectName(labelName);
    label->setBuddy(field);
    field->setAccessibleName(caption);
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    return label;
}

QLineEdit* addTextRow(QGridLayout* grid, const QString& labelName, const QString& caption, const QString& fieldName,
                      const QString& tip)
{
    auto* box = new QLineEdit(grid->parentWidget());
    box->setObjectName(fieldName);
    box->setToolTip(tip);
    addRow(grid, labelName, caption, box);
    return box;
}

FormCombo* addComboRow(QGridLayout* grid, const QString& labelName, const QString& caption, const QString& fieldName,
                       const QString& tip)
{
    auto* box = new FormCombo(fieldName, grid->parentWidget());
    box->setToolTip(tip);
    box->setMinimumContentsLength(50);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    addRow(grid, labelName, caption, box);
    return box;
}

QPushButton* addButton(QHBoxLayout* row, const QString& name, const QString& caption, const QString& tip)
{
    QPushButton* b = formButton(row->parentWidget(), name, caption, tip);
    row->addWidget(b);
    return b;
}

} // namespace quendra
