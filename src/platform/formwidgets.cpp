/*
 * Builds the buttons, font and list sizes that windows share, and keeps each window's help title
 * as a dynamic property on the window itself, so it goes away with the window. Every button made
 * here gets its own event filter, which turns Return into a click because the automatic default
 * behaviour is switched off.
 */
#include "platform/formwidgets.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QFontMetrics>
#include <QWidget>

namespace quendra {

namespace {

// Return or Enter on the focused button presses it, as Space does.
class ReturnPresses : public QObject {
public:
    explicit ReturnPresses(QPushButton* b) : QObject(b), button_(b) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != button_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, so that one is masked out; combinations such
        // as Ctrl+Return, and repeats from a held key, go on to the button.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat()
            || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        if (button_->isEnabled())
            button_->click();
        // A disabled button swallows the key too, so it does not travel on to the parent.
        return true;
    }

private:
    QPushButton* button_;
};

} // namespace

void setHelpSection(QWidget* window, const QString& title)
{
    window->setProperty("helpSection", title);
}

QString helpSection(const QWidget* window)
{
    return window ? window->property("helpSection").toString() : QString();
}

QPushButton* formButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    // The filter is a child of its button and is deleted with it.
    b->installEventFilter(new ReturnPresses(b));
    return b;
}

QFont fixedPitchFont()
{
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    fixed.setPointSizeF(8.25);
    return fixed;
}

void roomForRows(QWidget* list, int characters, int rows)
{
    // The window's margins and the list's frame around the rows.
    constexpr int kAround = 48;
    const QFontMetrics fm(list->font());
    int width = fm.horizontalAdvance(QString(characters, QLatin1Char('M')));
    // Text 1200 pixels wide on a screen with 1024 available is cut to 976.
    if (const QScreen* screen = list->screen())
        width = qMin(width, screen->availableGeometry().width() - kAround);
    list->setMinimumSize(width, fm.lineSpacing() * rows);
}

} // namespace quendra

namespace quendra {

QColor belowMinimumColour()
{
    return QColor(0xB0, 0x00, 0x20);
}

} // namespace quendra
