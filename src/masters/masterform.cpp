/*
 * Builds a window's labelled fields and buttons with Qt layouts, and finds or rewrites a row
 * through store cursors. A MasterLayout comes first, because the row helpers take their parent
 * widget from its grid; the row and button tables then write each new widget back into the
 * caller's pointer. The two cursor functions return false on failure, with the pointer back to
 * normal.
 */
#include "masters/masterform.h"

#include "deskapi/windowservices.h"
#include "platform/formcombo.h"
#include "platform/formwidgets.h"
#include "records/cursor.h"
#include "records/scan.h"
#include "records/store.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendra {

QLabel* addRow(QGridLayout* grid, const QString& labelName, const QString& caption, QWidget* field)
{
    QWidget* parent = grid->parentWidget();
    auto* label = new QLabel(caption, parent);
    label->setObjectName(labelName);
    label->setBuddy(field);
    field->setAccessibleName(caption);
    // An empty QGridLayout already counts one row, so the first pair goes in row 1 and the next in
    // row 2; row 0 stays empty.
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
    // With the policy below, the width follows these 50 characters and not the entries, so a
    // refill doesn't resize the box.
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

void addTextRows(QGridLayout* grid, std::initializer_list<TextRow> rows)
{
    // The rows are const, but box is a reference, so the assignment reaches the caller's own
    // pointer.
    for (const TextRow& r : rows)
        r.box = addTextRow(grid, r.labelName, r.caption, r.fieldName, r.tip);
}

MasterLayout::MasterLayout(QWidget* window, const QString& objectName, const QString& title, const QString& helpSection)
    : window_(window),
      top_(new QVBoxLayout(window)),
      grid_(new QGridLayout)
{
    setHelpSection(window, helpSection);
    window->setObjectName(objectName);
    window->setWindowTitle(title);
    // Nesting the grid here gives it a parentWidget(); before that it would be null.
    top_->addLayout(grid_);
}

void MasterLayout::addButtons(std::initializer_list<ButtonSpec> buttons)
{
    top_->addStretch();
    auto* row = new QHBoxLayout;
    // Attached before the loop, since addButton takes the parent from the row.
    top_->addLayout(row);
    for (const ButtonSpec& b : buttons) {
        b.button = addButton(row, b.name, b.caption, b.tip);
        // With window_ as context, the connection ends when the window is destroyed.
        QObject::connect(b.button, &QPushButton::clicked, window_, b.clicked);
    }
}

bool standOnPicked(Cursor& master, const QString& field, const QString& value, WindowServices& ui,
                   const QString& notFound)
{
    if (scanFor(master, field, value))
        return true;
    ui.pointer.normal();
    ui.msg(notFound);
    return false;
}

bool rewriteMasterRow(Store& store, WindowServices& ui, Cursor& master, Cursor& enrollments,
                      const std::function<StoreStatus()>& renameEnrollments, const std::function<void(Cursor&)>& fill)
{
    StoreStatus refused = StoreStatus::Ok;
    Cursor* refusing = nullptr;
    // The transaction object lives only inside the lambda, so the message and refreshes below run
    // after it is gone.
    const bool done = [&] {
        Transaction t(store);
        if (!t.ok())
            return false;
        refused = renameEnrollments();
        if (refused != StoreStatus::Ok) {
            refusing = &enrollments;
            return false;
        }
        // Covers both the delete and the update: a DuplicateKey from update() shows master's
        // error.
        refusing = &master;
        if ((refused = master.deleteRow()) != StoreStatus::Ok)
            return false;
        master.refresh();
        master.addNew();
        fill(master);
        if ((refused = master.update()) != StoreStatus::Ok)
            return false;
        // A failed commit returns false without a message from here.
        refusing = nullptr;
        return t.commit() == StoreStatus::Ok;
    }();
    if (!done && refusing && windowReports(refused))
        ui.msg(refusing->lastError());
    master.refresh();
    // On success the enrollments cursor and the pointer are left as they are, for the caller to
    // handle.
    if (!done) {
        enrollments.refresh();
        ui.pointer.normal();
    }
    return done;
}

} // namespace quendra
