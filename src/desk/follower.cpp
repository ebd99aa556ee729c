#include "desk/follower.h"

#include "desk/form1.h"
#include "desk/roster.h"
#include "desk/session.h"
#include "platform/formcombo.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace quendra {

RosterFollower::RosterFollower(Session& s, QObject* parent) : QObject(parent), s_(s)
{
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { check(); });
    timer_.start();
}

RosterFollower::Stamps RosterFollower::now() const
{
    Store& store = s_.store();
    const auto [enrollments, courses] = store.changeStamps(TableId::Presenze, TableId::Corsi);
    return {enrollments, courses};
}

void RosterFollower::rosterRead()
{
    if (!s_.store().driver().online()) {
        known_ = false;
        return;
    }
    read_ = now();
    known_ = true;
}

bool RosterFollower::idle(bool besideOtherWindows) const
{
    if (s_.ended() || s_.reading || s_.store().inTransaction())
        return false;
    // A lost server is tried in the background, never waited for here.
    if (!s_.store().driver().answersWithoutWaiting())
        return false;
    Form1& f = s_.form1();
    if (s_.state.modolista != ListMode::Enrolled || f.dayDate().isEmpty() || f.course().isEmpty())
        return false;
    if (besideOtherWindows)
        return true;
    // Another window of ours works on the same cursors: reading them again would move their
    // rows under it (an "Annullamento" would then reach an enrollment made after its own
    // reading). The main window reads everything again when it comes back.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && !qobject_cast<Form1*>(w))
            return false;
    }
    return true;
}

bool RosterFollower::check()
{
    if (!idle())
        return false;
    const Stamps stamps = now();
    // A counter the server could not give is no change: the server went away meanwhile.
    if (!s_.store().driver().online())
        return false;
    if (known_ && stamps == read_)
        return false;
    reread(!known_ || stamps.courses != read_.courses);
    return true;
}

void RosterFollower::readAgain(bool ownReadings)
{
    if (idle(ownReadings))
        reread(true);
}

void RosterFollower::reread(bool coursesChanged)
{
    Form1& f = s_.form1();
    QListWidget* list = &f.mainList();
    // What the operator is looking at, to be found again in the new rows.
    const int row = list->currentRow();
    const QString currentCode =
        row >= 0 && row < f.mainListCodes().count() ? f.mainListCodes().item(row)->text() : QString();
    const bool currentSelected = row >= 0 && list->item(row) && list->item(row)->isSelected();
    const int vertical = list->verticalScrollBar()->value();
    const int horizontal = list->horizontalScrollBar()->value();
    QWidget* focus = QApplication::focusWidget();
    QLineEdit* code = f.codeBox().lineEdit();
    const int selStart = code->selectionStart();
    const int selLength = code->selectedText().size();
    const int cursor = code->cursorPosition();

    // Nobody asked for this reading: a server lost in the middle of it says nothing here,
    // the desk's next reading finds it.
    const Store::Quiet quiet(s_.store());
    // A course renamed or its days changed: the course cursor stands on it again.
    Cursor& d1 = s_.Data1();
    if (coursesChanged || d1.bof() || d1.eof() || readCourse(d1).name != f.course()) {
        d1.refresh();
        scanFor(d1, fields::CORSO, f.course());
    }
    {
        const QSignalBlocker blocker(list);
        listapresenze(s_);
        int again = -1;
        if (!currentCode.isEmpty()) {
            for (int i = 0; i < f.mainListCodes().count(); ++i)
                if (f.mainListCodes().item(i)->text() == currentCode) {
                    again = i;
                    break;
                }
        } else if (row >= 0 && row < list->count()) {
            again = row;
        }
        if (again >= 0)
            list->setCurrentRow(again,
                                currentSelected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    }
    list->verticalScrollBar()->setValue(vertical);
    list->horizontalScrollBar()->setValue(horizontal);
    if (focus && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
    if (selLength > 0)
        code->setSelection(selStart, selLength);
    else
        code->setCursorPosition(cursor);
}

} // namespace quendra
