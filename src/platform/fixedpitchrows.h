#pragma once
// Row sizes of a list in a fixed-pitch font, known from the length of the text: laying
// out the roster's hundreds of rows at every badge would otherwise shape every text.
#include <QCache>
#include <QHash>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>

class QAbstractItemView;

namespace quendra {

class FixedPitchRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The style's own drawing, pixel for pixel; a plain row that fits is drawn with one
    // text layout instead of the style's three (its size, its elision, its drawing).
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // How many rows were drawn that way so far.
    qint64 rowsDrawnDirectly() const { return direct_; }

private:
    // A row's text shaped and laid out on its line, as drawn.
    struct LaidOut {
        LaidOut(const QString& text, const QFont& font) : layout(text, font) {}
        QTextLayout layout;
        bool oneLine = true;
    };
    // Rows drawn again (a scroll back, a selection moving) are not shaped again; as many as
    // a large roster shows, so that it stays small.
    static constexpr int kLaidOutRows = 600;
    const LaidOut& laidOut(const QString& text, const QFont& font) const;

    mutable QHash<qsizetype, QSize> byLength_;
    mutable QFont font_;
    mutable QCache<QString, LaidOut> laidOut_{kLaidOutRows};
    mutable QFont laidOutFont_;
    mutable qint64 direct_ = 0;
};

// Gives view the delegate; its font must be a fixed-pitch one.
void useFixedPitchRows(QAbstractItemView* view);

// A list whose row can take a new text of the same size without every row being laid
// out again (a list view lays all its rows out at any change of one).
class FixedPitchList : public QListWidget {
public:
    using QListWidget::QListWidget;
    // Gives item the text; where the rows' sizes follow the text's length and the new text
    // is as long as the old, only that row is drawn again.
    static void setRowText(QListWidgetItem* item, const QString& text);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    // A scroll asks where the pointer is only when it is over the rows: the window
    // system's answer is a round trip, and the hover it serves needs the pointer there.
    void verticalScrollbarValueChanged(int value) override;
    void horizontalScrollbarValueChanged(int value) override;

private:
    bool sameSize_ = false;
};

} // namespace quendra
