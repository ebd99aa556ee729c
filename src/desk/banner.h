#pragma once
// The banner across the main window that says how the last reading ended, in colours an
// operator looking at the queue notices without reading.
#include <QColor>
#include <QLabel>

namespace quendra {

enum class BannerKind {
    Empty,
    Registered,     // green
    AlreadyPresent, // amber
    Failure,        // red
    Cancelled,      // neutral grey
    Warning,        // amber: nothing happened, but the desk must look (a day's date not today's)
    Waiting,        // neutral grey: the reading waits for the archive
    Queued,         // amber: kept in the queue until the archive answers
};

class Banner : public QLabel {
    Q_OBJECT
public:
    explicit Banner(QWidget* parent);

    void say(BannerKind kind, const QString& text);
    void blank();
    BannerKind kind() const { return kind_; }

    static QColor background(BannerKind kind);
    static QColor foreground(BannerKind kind);

    // The height the text takes in the full size: the layout grants it where the window
    // has room, and the font shrinks only where it has not.
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr qreal kPoints = 14;
    static constexpr qreal kSmallestPoints = 8;

    void fitText();
    // The height text takes wrapped at width in font f; the last answer is kept, since the
    // layout asks again for the text just fitted.
    int wrappedHeight(const QFont& f, int width) const;

    BannerKind kind_ = BannerKind::Empty;
    struct Wrapped {
        QString text;
        QFont font;
        int width = -1;
        int height = 0;
    };
    mutable Wrapped wrapped_;
};

} // namespace quendra
