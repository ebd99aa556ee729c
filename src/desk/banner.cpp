/*
 * Shows a reading's outcome as coloured text and keeps it readable in whatever room the layout
 * gives. Every change goes through say, which sets colours and text, refits the font and updates
 * the name a screen reader speaks. Measuring is shared by fitText and heightForWidth through a
 * one-entry cache.
 */
#include "desk/banner.h"

#include <QAccessible>

namespace quendra {

namespace {

// Stands in as the accessible name while the banner is blank.
const QString kRole = QStringLiteral("Esito lettura");

} // namespace

Banner::Banner(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lblesito"));
    // A screen reader speaks the name: it carries the outcome; the description says what
    // the banner is.
    setAccessibleName(kRole);
    setAccessibleDescription(kRole);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Without this the palette's Window colour, which carries the outcome, might not be painted.
    setAutoFillBackground(true);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setIndent(8);
    // A long outcome (a refused reading of a long name) wraps, and shrinks where the
    // lines still do not fit, instead of widening the window past a small screen.
    setWordWrap(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(kPoints);
    f.setBold(true);
    setFont(f);
    blank();
}

int Banner::wrappedHeight(const QFont& f, int width) const
{
    // Text, font and width all decide the height, so a change in one measures again. The initial
    // width of -1 forces the first measurement.
    if (wrapped_.width != width || wrapped_.text != text() || wrapped_.font != f) {
        wrapped_.height = QFontMetrics(f).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text()).height();
        wrapped_.text = text();
        wrapped_.font = f;
        wrapped_.width = width;
    }
    return wrapped_.height;
}

// Tries 14 points, then 13, down to 8, and stops at the first size that fits; if none does, 8
// stays. Starting from the full size lets the text grow back when room returns.
void Banner::fitText()
{
    const QRect room = contentsRect().adjusted(indent(), 0, 0, 0);
    QFont f = font();
    for (qreal points = kPoints; points >= kSmallestPoints; --points) {
        f.setPointSizeF(points);
        if (wrappedHeight(f, room.width()) <= room.height())
            break;
    }
    // Setting a font can make the layout ask again, so an unchanged one is left alone.
    if (f != font())
        setFont(f);
}

int Banner::heightForWidth(int width) const
{
    QFont f = font();
    // Measured at full size whatever font is showing, so a shrunken text does not ask for less
    // height and stay small. With no margins, a width of 400 less the indent of 8 leaves 392.
    f.setPointSizeF(kPoints);
    const QMargins m = contentsMargins();
    const int room = width - m.left() - m.right() - indent();
    return qMax(minimumHeight(), wrappedHeight(f, room) + m.top() + m.bottom());
}

void Banner::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fitText();
}

QColor Banner::background(BannerKind kind)
{
    switch (kind) {
    case BannerKind::Registered:
        return QColor(0x2e, 0x7d, 0x32);
    case BannerKind::AlreadyPresent:
    case BannerKind::Warning:
    case BannerKind::Queued:
        return QColor(0xff, 0xb3, 0x00);
    case BannerKind::Failure:
        return QColor(0xc6, 0x28, 0x28);
    case BannerKind::Cancelled:
    case BannerKind::Waiting:
        return QColor(0xd0, 0xd0, 0xd0);
    case BannerKind::Empty:
        break;
    }
    return QColor(0xf0, 0xf0, 0xf0);
}

QColor Banner::foreground(BannerKind kind)
{
    // White goes on the dark green and red, black on amber and the greys.
    return kind == BannerKind::Registered || kind == BannerKind::Failure ? QColor(Qt::white) : QColor(Qt::black);
}

void Banner::say(BannerKind kind, const QString& text)
{
    kind_ = kind;
    QPalette p = palette();
    p.setColor(QPalette::Window, background(kind));
    p.setColor(QPalette::WindowText, foreground(kind));
    setPalette(p);
    setText(text);
    // Must follow setText, since the fit measures the current text.
    fitText();
    setAccessibleName(text.isEmpty() ? kRole : text);
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void Banner::blank()
{
    say(BannerKind::Empty, QString());
}

} // namespace quendra
