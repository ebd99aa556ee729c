#pragma once
// Row sizes of a list in a fixed-pitch font, known from the length of the text: laying
// out the roster's hundreds of rows at every badge would otherwise shape every text.
#include <QHash>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace quendra {

class FixedPitchRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    mutable QHash<qsizetype, QSize> byLength_;
    mutable QFont font_;
};

// Gives view the delegate; its font must be a fixed-pitch one.
void useFixedPitchRows(QAbstractItemView* view);

} // namespace quendra
