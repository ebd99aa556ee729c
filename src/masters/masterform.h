#pragma once
// Pieces the three master-data windows share: labelled rows, the button row, and the
// store conditions they turn into their own messages.
#include "records/storestatus.h"

#include <QString>

#include <functional>
#include <initializer_list>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quendra {

class Cursor;
class FormCombo;
class Store;
class WindowServices;

// A label in column 0 and its field in column 1 of the next row of grid.
QLabel* addRow(QGridLayout* grid, const QString& labelName, const QString& caption, QWidget* field);
QLineEdit* addTextRow(QGridLayout* grid, const QString& labelName, const QString& caption, const QString& fieldName,
                      const QString& tip);
FormCombo* addComboRow(QGridLayout* grid, const QString& labelName, const QString& caption, const QString& fieldName,
                       const QString& tip);
// A button appended to the bottom row.
QPushButton* addButton(QHBoxLayout* row, const QString& name, const QString& caption, const QString& tip);

// A text row of a master window: the box's member, its label's name and caption, its own
// name and tool tip.
struct TextRow {
    QLineEdit*& box;
    QString labelName;
    QString caption;
    QString fieldName;
    QString tip;
};
void addTextRows(QGridLayout* grid, std::initializer_list<TextRow> rows);

// A button of the bottom row and what its click does.
struct ButtonSpec {
    QPushButton*& button;
    QString name;
    QString caption;
    QString tip;
    std::function<void()> clicked;
};

// The shape every master window shares: named and titled, with its help section, the
// labelled rows in a grid at the top and the buttons in a row at the bottom.
class MasterLayout {
public:
    MasterLayout(QWidget* window, const QString& objectName, const QString& title, const QString& helpSection);
    QGridLayout* grid() const { return grid_; }
    // The bottom row, below a stretch that keeps the rows at the top.
    void addButtons(std::initializer_list<ButtonSpec> buttons);

private:
    QWidget* window_;
    QVBoxLayout* top_;
    QGridLayout* grid_;
};

// Stands master on the row whose field holds value, the one the window picked; when there
// is none, the pointer back to normal and notFound told.
bool standOnPicked(Cursor& master, const QString& field, const QString& value, WindowServices& ui,
                   const QString& notFound);

// A master row changed in one transaction: the enrollments that name it first, then the
// row itself put back written anew (master stands on it). A refusal the window describes
// is shown; the cursors are read again. False when nothing changed.
bool rewriteMasterRow(Store& store, WindowServices& ui, Cursor& master, Cursor& enrollments,
                      const std::function<StoreStatus()>& renameEnrollments, const std::function<void(Cursor&)>& fill);

// Duplicate key and field too small are for the window to describe; the store has
// already told the user about every other condition.
inline bool windowReports(StoreStatus status)
{
    return status == StoreStatus::DuplicateKey || status == StoreStatus::FieldTooSmall;
}

} // namespace quendra
