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

void useFixedPitchRows(QAbstractItemView* view)
{
    // Only where the font found really has one advance for every character.
    if (QFontInfo(view->font()).fixedPitch())
        view->setItemDelegate(new FixedPitchRowDelegate(view));
}

} // namespace quendra
