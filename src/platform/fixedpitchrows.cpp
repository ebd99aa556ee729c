#include "platform/fixedpitchrows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QtMath>
#include <limits>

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

void FixedPitchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QString text = opt.text;
    // Rows the style would draw otherwise than one line of text on its panel (a check, an
    // icon, wrapping, a focus frame, an editor) are left to it.
    constexpr auto kOwnParts =
        QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    const bool plain = !text.isEmpty() && opt.direction == Qt::LeftToRight && !(opt.features & kOwnParts)
                       && !(opt.state & (QStyle::State_HasFocus | QStyle::State_Editing))
                       && opt.decorationPosition == QStyleOptionViewItem::Left
                       && opt.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter) && plainLatin(text);
    if (!plain) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    const LaidOut& row = laidOut(text, opt.font);
    const QTextLayout& layout = row.layout;
    const QTextLine line = layout.lineAt(0);
    const bool oneLine = row.oneLine;
    // Where the style puts the text: its measured size aligned in the row, less the margins.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QSize measured(qCeil(line.naturalTextWidth()) + 2 * margin, qCeil(line.height()));
    QRect textRect = opt.showDecorationSelected ? opt.rect
                                                : QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                                                      measured.boundedTo(opt.rect.size()), opt.rect);
    textRect.adjust(margin, 0, -margin, 0);
    if (!oneLine || line.naturalTextWidth() > textRect.width()) { // the style elides it
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    ++direct_;
    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(
        opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect placed =
        QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment,
                            QSizeF(textRect.width(), layout.boundingRect().height()).toSize(), textRect);
    layout.draw(painter, QPointF(textRect.x(), placed.top()));
    painter->restore();
}

const FixedPitchRowDelegate::LaidOut& FixedPitchRowDelegate::laidOut(const QString& text, const QFont& font) const
{
    if (font != laidOutFont_) {
        laidOut_.clear();
        laidOutFont_ = font;
    }
    if (const LaidOut* known = laidOut_.object(text))
        return *known;
    // Laid out on one line, as the style lays the text out to measure it (the rows this
    // delegate draws are all left to right, aligned left).
    auto* row = new LaidOut(text, font);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(Qt::LeftToRight);
    textOption.setAlignment(QStyle::visualAlignment(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter));
    row->layout.setTextOption(textOption);
    // Its shaping kept for the drawing, which would otherwise shape the text again.
    row->layout.setCacheEnabled(true);
    row->layout.beginLayout();
    QTextLine line = row->layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 256);
    line.setPosition(QPointF(0, 0));
    row->oneLine = !row->layout.createLine().isValid();
    row->layout.endLayout();
    laidOut_.insert(text, row);
    return *row;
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

void FixedPitchList::verticalScrollbarValueChanged(int value)
{
    if (viewport()->underMouse()) {
        QListWidget::verticalScrollbarValueChanged(value);
        return;
    }
    if (value == verticalScrollBar()->maximum() && model()->canFetchMore(rootIndex()))
        model()->fetchMore(rootIndex());
}

void FixedPitchList::horizontalScrollbarValueChanged(int value)
{
    if (viewport()->underMouse()) {
        QListWidget::horizontalScrollbarValueChanged(value);
        return;
    }
    if (value == horizontalScrollBar()->maximum() && model()->canFetchMore(rootIndex()))
        model()->fetchMore(rootIndex());
}

void useFixedPitchRows(QAbstractItemView* view)
{
    // Only where the font found really has one advance for every character.
    if (QFontInfo(view->font()).fixedPitch())
        view->setItemDelegate(new FixedPitchRowDelegate(view));
}

} // namespace quendra
