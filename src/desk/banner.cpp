#include "desk/banner.h"

namespace quendra {

Banner::Banner(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lblesito"));
    setAccessibleName(QStringLiteral("Esito lettura"));
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setIndent(8);
    // The longest names would otherwise widen the window past a small screen.
    setWordWrap(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(14);
    f.setBold(true);
    setFont(f);
    blank();
}

QColor Banner::background(BannerKind kind)
{
    switch (kind) {
    case BannerKind::Registered:
        return QColor(0x2e, 0x7d, 0x32);
    case BannerKind::AlreadyPresent:
        return QColor(0xff, 0xb3, 0x00);
    case BannerKind::Failure:
        return QColor(0xc6, 0x28, 0x28);
    case BannerKind::Cancelled:
        return QColor(0xd0, 0xd0, 0xd0);
    case BannerKind::Empty:
        break;
    }
    return QColor(0xf0, 0xf0, 0xf0);
}

QColor Banner::foreground(BannerKind kind)
{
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
}

void Banner::blank()
{
    say(BannerKind::Empty, QString());
}

} // namespace quendra
