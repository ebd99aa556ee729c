#pragma once
// What the operator does to any window, as every window test says it: choose a menu
// entry, open a window from the main window's menu, pick an entry of a drop-down list,
// type into a box, click a list's row, read the rows a list shows.
#include "desk/form1.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "support/testworld.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <type_traits>

namespace quendra::test {

// Chooses a menu entry of a main window by its name, as a click on it does; an entry the
// window lacks fails the test.
inline void triggerMenu(QWidget& main, const char* action)
{
    auto* a = main.findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(a, action);
    a->trigger();
}

// Triggers a menu entry of the main window and waits until window has the keyboard.
inline bool openFromMenu(Session& s, const char* action, QWidget* window)
{
    auto* a = s.form1().findChild<QAction*>(QString::fromLatin1(action));
    if (!a)
        return false;
    a->trigger();
    if (!waitForKeyboard(window, 2000))
        return false;
    QApplication::processEvents();
    return true;
}

// Chooses an entry from a combo box's list, as a click on its drop-down does: the entry
// as written (case counts), then the activation the click sends. A box whose list is made
// on demand (FormCombo) makes it first, as opening its drop-down would.
template <class Box>
bool pick(Box* box, const QString& entry)
{
    static_assert(std::is_base_of_v<QComboBox, Box>);
    const int i = box->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    emit box->activated(i);
    return true;
}

// Clicks a list's row in its middle, scrolled into view first.
inline void clickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    QVERIFY2(item, qPrintable(QStringLiteral("%1 has no row %2").arg(list->objectName()).arg(row)));
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Replaces a box's text as typed on the keyboard.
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

// The rows a list shows, top to bottom.
inline QStringList listRows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace quendra::test
