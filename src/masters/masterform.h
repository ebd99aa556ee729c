#pragma once
// Pieces the three master-data windows share: labelled rows, the button row, and the
// store conditions they turn into their own messages.
#include "records/storestatus.h"

#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quendra {

class FormCombo;

// A label in column 0 and its field in column 1 of the next row of grid.
QLabel* addRow(QGridLayout* grid, const QString& labelName, const QString& caption, QWidget* field);
QLineEdit* addTextRow(QGridLayout* grid, const QString& labelName, const QString& caption, const QString& fieldName,
                      const QString& tip);
FormCombo* addComboRow(QGridLayout* grid, const QString& labelName, const QString& caption, const QString& fieldName,
                       const QString& tip);
// A button appended to the bottom row.
QPushButton* addButton(QHBoxLayout* row, const QString& name, const QString& caption, const QString& tip);

// Duplicate key and field too small are for the window to describe; the store has
// already told the user about every other condition.
inline bool windowReports(StoreStatus status)
{
    return status == StoreStatus::DuplicateKey || status == StoreStatus::FieldTooSmall;
}

} // namespace quendra
