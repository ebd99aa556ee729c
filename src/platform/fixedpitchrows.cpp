#include "platform/fixedpitchrows.h"

#include <QAbstractItemView>
#include <QFontInfo>

namespace quendra {

namespace {

// Texts whose every character has the font's one advance: one line, Latin letters.
bool plainLatin(const QString& text)
{
    for (const QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() >= 0x250)
            return false;
    return true;
}

} // namespace

QSize FixedPitchRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant display = index.data(Qt::DisplayRole);
    const bool plain = display.userType() == QMetaType::QString && !index.data(Qt::DecorationRole).isValid()
                       && !index.data(Qt::CheckStateRole).isValid() && !index.data(Qt::FontRole).isValid()
                       && !index.data(Qt::SizeHintRole).isValid();
    const QString text = display.toString();
    if (!plain || !plainLatin(text))
        return QStyledItemDelegate::sizeHint(option, index);
    if (option.font != font_) {
        byLength_.clear();
        font_ = option.font;
    }
    const auto it = byLength_.constFind(text.size());
    if (it != byLength_.constEnd())
        return it.value();
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    byLength_.insert(text.size(), size);
    return size;
}

void FixedPitchList::setRowText(QListWidgetItem* item, const QString& text)
{
    auto* list = dynamic_cast<FixedPitchList*>(item->listWidget());
    const QString before = item->text();
    if (!list || !dynamic_cast<FixedPitchRowDelegate*>(list->itemDelegate()) || before.size() != text.size()
        || !plainLatin(before) || !plainLatin(text)) {
        item->setText(text);
        return;
    }
    list->sameSize_ = true;
    item->setText(text);
    list->sameSize_ = false;
}

void FixedPitchList::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // The row keeps its size: the item view's own handling redraws it (and tells the
    // accessibility tools), the list's would lay out every row again first.
    if (sameSize_)
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        QListWidget::dataChanged(topLeft, bottomRight, roles);
}

void useFixedPitchRows(QAbstractItemView* view)
{
    // Only where the font found really has one advance for every character.
    if (QFontInfo(view->font()).fixedPitch())
        view->setItemDelegate(new FixedPitchRowDelegate(view));
}

} // namespace quendra
