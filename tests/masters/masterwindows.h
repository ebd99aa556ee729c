#pragma once
// Opening the master-data windows through the main window's menu and driving their
// controls as the operator does.
#include "desk/form1.h"
#include "platform/formcombo.h"
#include "support/testworld.h"
#include "support/userverbs.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <type_traits>

namespace quendra::test {

// The window opened from its menu entry; a failure to open fails the test.
template <class Window>
Window& opened(Session& s, const char* action, Window& window)
{
    [&] { QVERIFY(openFromMenu(s, action, &window)); }();
    return window;
}

// A labelled row as the window should show it.
struct RowSeen {
    const char* label;
    const char* field;
    QString caption;
    QString tip;
};

// Each label names its box (caption, buddy), the box has its tip, and the label stands
// left of the box; with everyBoxShown each box must be shown, else hidden ones are let be.
inline void checkLabelledRows(const QWidget& window, const QList<RowSeen>& rows, bool everyBoxShown)
{
    for (const auto& [label, field, caption, tip] : rows) {
        auto* l = window.findChild<QLabel*>(QString::fromLatin1(label));
        auto* box = window.findChild<QWidget*>(QString::fromLatin1(field));
        QVERIFY2(l && box, field);
        QCOMPARE(l->text(), caption);
        QCOMPARE(l->buddy(), box);
        QCOMPARE(box->toolTip(), tip);
        if (everyBoxShown)
            QVERIFY2(box->isVisible(), field);
        if (box->isVisible())
            QVERIFY(l->geometry().right() < box->geometry().left());
    }
}

// A button of the bottom row as the window should show it.
struct ButtonSeen {
    QPushButton* button;
    QString name;
    QString caption;
    QString tip;
};

// The buttons in one row, left to right in this order, each with its name, caption and
// tip; below above when it is given.
inline void checkButtonRow(const QList<ButtonSeen>& buttons, const QWidget* above = nullptr)
{
    const QPushButton* first = buttons.value(0).button;
    QVERIFY(first);
    const QPushButton* previous = nullptr;
    for (const auto& [button, name, caption, tip] : buttons) {
        QCOMPARE(button->objectName(), name);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), tip);
        QCOMPARE(button->geometry().top(), first->geometry().top()); // one row
        if (above)
            QVERIFY(button->geometry().top() > above->geometry().bottom());
        if (previous)
            QVERIFY(button->geometry().left() > previous->geometry().left());
        previous = button;
    }
}

// Back to the main window and again to window, so that both activations run.
inline bool comeBack(Session& s, QWidget* window)
{
    return TestWorld::activate(&s.form1()) && TestWorld::activate(window);
}

// Types text into box and clicks button, expecting message (none when empty).
inline void typeAndClick(TestWorld& w, FormCombo* box, const QString& text, QPushButton* button, const QString& message)
{
    typeInto(box, text);
    if (!message.isEmpty())
        w.messages.expect(message);
    QTest::mouseClick(button, Qt::LeftButton);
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

// A table's rows as text, one line each: the fields fieldsOf gives, '|' between them.
template <class Record>
QString rowsText(const QList<Record>& rows, std::type_identity_t<QStringList (*)(const Record&)> fieldsOf)
{
    QStringList out;
    for (const Record& r : rows)
        out << fieldsOf(r).join(QLatin1Char('|'));
    return out.join(QLatin1Char('\n'));
}

// The fields the master-window tests compare, in the tables' stored order.
inline QStringList everyField(const Course& c)
{
    return QStringList{c.name, c.start} + QStringList(c.day.begin(), c.day.end());
}

inline QStringList everyField(const Association& a)
{
    return {a.code, a.name, a.address, a.locality, a.phone, a.mail, a.volunteers};
}

inline QStringList everyField(const Volunteer& v)
{
    return {v.code, v.name, v.address, v.locality, v.phone, v.mail};
}

inline QStringList codeAndName(const Association& a)
{
    return {a.code, a.name};
}

inline QStringList codeAndName(const Volunteer& v)
{
    return {v.code, v.name};
}

inline QStringList codeOnly(const Volunteer& v)
{
    return {v.code};
}

// Who is enrolled where: the course, the volunteer's code and name, the association.
inline QStringList whoIsEnrolled(const Enrollment& e)
{
    return {e.course, e.code, e.name, e.association};
}

} // namespace quendra::test
