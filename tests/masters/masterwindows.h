#pragma once
// Opening the master-data windows through the main window's menu and driving their
// controls as the operator does.
#include "desk/form1.h"
#include "platform/formcombo.h"
#include "support/testworld.h"

#include <QAction>
#include <QLineEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace quendra::test {

// Triggers a menu entry of the main window and waits for window to become active.
inline bool openFromMenu(Session& s, const char* action, QWidget* window)
{
    auto* a = s.form1().findChild<QAction*>(QString::fromLatin1(action));
    if (!a)
        return false;
    a->trigger();
    if (!QTest::qWaitForWindowActive(window, 2000))
        return false;
    QApplication::processEvents();
    return true;
}

// Back to the main window and again to window, so that both activations run.
inline bool comeBack(Session& s, QWidget* window)
{
    return TestWorld::activate(&s.form1()) && TestWorld::activate(window);
}

// Chooses an entry from the combo's drop-down list.
inline bool choose(FormCombo* box, const QString& entry)
{
    const int i = box->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    emit box->activated(i);
    return true;
}

// Replaces the text as typed on the keyboard.
inline void typeInto(QLineEdit* box, const QString& text)
{
    box->selectAll();
    box->del();
    QTest::keyClicks(box, text);
}

inline void typeInto(FormCombo* box, const QString& text)
{
    typeInto(box->lineEdit(), text);
}

// As a name copied from elsewhere arrives: pasted, with what cannot be typed in it.
inline void pasteInto(FormCombo* box, const QString& text)
{
    box->lineEdit()->selectAll();
    box->lineEdit()->del();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box->lineEdit(), Qt::Key_V, Qt::ControlModifier);
}

inline QString rowsText(const QList<Row>& rows, const QStringList& fields)
{
    QStringList out;
    for (const Row& r : rows) {
        QStringList values;
        for (const QString& f : fields)
            values << r.value(f);
        out << values.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace quendra::test
