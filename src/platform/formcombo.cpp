#include "platform/formcombo.h"

#include "records/alphabetical.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

namespace quendra {

namespace {

bool isLostFocus(QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    // The menu bar taking the keyboard (Alt, F10) is no control of the window taking it.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && reason != Qt::MenuBarFocusReason;
}

class LostFocusFilter : public QObject {
public:
    LostFocusFilter(QWidget* w, std::function<void()> fn) : QObject(w), fn_(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (active && isLostFocus(event))
            fn_();
        return false;
    }
    bool active = true;

private:
    std::function<void()> fn_;
};

int sortedPosition(const QStringList& items, const QString& text)
{
    const auto it = std::upper_bound(items.begin(), items.end(), text, alphabeticallyBefore);
    return static_cast<int>(it - items.begin());
}

} // namespace

FormCombo::FormCombo(const QString& objectName, QWidget* parent, bool sorted) : QComboBox(parent), sorted_(sorted)
{
    setObjectName(objectName);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // inline completion would add characters a reader never typed
    setMaxVisibleItems(20);
    connect(lineEdit(), &QLineEdit::textEdited, this, &FormCombo::changed);
    connect(this, qOverload<int>(&QComboBox::activated), this, &FormCombo::clicked);
    // Leaving the box with a text that matches an entry is no choice from the list.
    disconnect(lineEdit(), SIGNAL(editingFinished()), this, SLOT(_q_editingFinished()));
    installEventFilter(this);
}

void FormCombo::setText(const QString& text)
{
    if (text == currentText())
        return;
    lineEdit()->setText(text);
    emit changed();
}

void FormCombo::clearAll()
{
    fill_ = {};
    clear();
    lineEdit()->clear();
}

void FormCombo::addEntry(const QString& entry)
{
    makeEntries();
    const QString kept = currentText();
    if (sorted_)
        insertItem(sortedPosition(entries(), entry), entry);
    else
        addItem(entry);
    // Adding to the list never changes what the box shows.
    if (currentText() != kept)
        lineEdit()->setText(kept);
}

void FormCombo::addEntries(QStringList entries)
{
    makeEntries();
    if (entries.isEmpty())
        return;
    const QString kept = currentText();
    if (sorted_) {
        // Stable, and the entries already there first among equals: as upper_bound places them.
        sortAlphabetically(entries);
        if (count() > 0) {
            const QStringList old = FormCombo::entries();
            QStringList merged;
            merged.reserve(old.size() + entries.size());
            std::merge(old.begin(), old.end(), entries.begin(), entries.end(), std::back_inserter(merged),
                       alphabeticallyBefore);
            clear();
            entries = merged;
        }
    }
    addItems(entries);
    if (currentText() != kept)
        lineEdit()->setText(kept);
}

QStringList FormCombo::entries() const
{
    makeEntries();
    QStringList out;
    out.reserve(QComboBox::count());
    for (int i = 0; i < QComboBox::count(); ++i)
        out << QComboBox::itemText(i);
    return out;
}

void FormCombo::setEntriesOnDemand(std::function<QStringList()> fill)
{
    clearAll();
    fill_ = std::move(fill);
}

void FormCombo::makeEntries() const
{
    if (!fill_)
        return;
    const auto fill = std::move(fill_);
    fill_ = {};
    const QStringList made = fill();
    if (made.isEmpty())
        return;
    // What the box shows, its selection included, stays as it is.
    auto* self = const_cast<FormCombo*>(this);
    const QString kept = currentText();
    const int cursor = lineEdit()->cursorPosition();
    const int selStart = lineEdit()->selectionStart();
    const int selLength = lineEdit()->selectionLength();
    self->addEntries(made);
    if (currentText() != kept)
        lineEdit()->setText(kept);
    if (selStart >= 0)
        lineEdit()->setSelection(selStart, selLength);
    else
        lineEdit()->setCursorPosition(cursor);
}

int FormCombo::count() const
{
    makeEntries();
    return QComboBox::count();
}

int FormCombo::findText(const QString& text, Qt::MatchFlags flags) const
{
    makeEntries();
    return QComboBox::findText(text, flags);
}

QString FormCombo::itemText(int index) const
{
    makeEntries();
    return QComboBox::itemText(index);
}

QAbstractItemView* FormCombo::view() const
{
    makeEntries();
    return QComboBox::view();
}

void FormCombo::showPopup()
{
    makeEntries();
    QComboBox::showPopup();
}

void FormCombo::focusAndSelect()
{
    setFocus(Qt::OtherFocusReason);
    lineEdit()->selectAll();
}

void FormCombo::wheelEvent(QWheelEvent* event)
{
    // The wheel over a closed box would choose every entry it passes, as the arrows
    // would (a name passed on the main window registers a presence).
    event->ignore();
}

void FormCombo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit returnPressed();
        event->accept();
        return;
    }
    // Arrows on the closed box would choose every entry they pass (a name chosen registers
    // its presence): they open the list instead, and Return there makes the one choice.
    const int key = event->key();
    const bool browse = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (browse && !(event->modifiers() & Qt::ControlModifier)) {
        if (count() > 0)
            showPopup();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool FormCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && isLostFocus(event))
        emit lostFocus();
    return QComboBox::eventFilter(watched, event);
}

void onLostFocus(QWidget* w, std::function<void()> fn)
{
    w->installEventFilter(new LostFocusFilter(w, std::move(fn)));
}

void silenceWindow(QWidget* root)
{
    root->blockSignals(true);
    for (QObject* o : root->findChildren<QObject*>()) {
        o->blockSignals(true);
        if (auto* f = dynamic_cast<LostFocusFilter*>(o))
            f->active = false;
    }
}

namespace {

class RowKeys : public QObject {
public:
    RowKeys(QListWidget* list, std::function<void(int)> fn) : QObject(list), list_(list), fn_(std::move(fn)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != list_ || event->type() != QEvent::KeyPress || passing_ || list_->signalsBlocked())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool choose = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!choose || key->isAutoRepeat() || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        // The list's own handling first (Space ticks the row), then the choice.
        passing_ = true;
        QCoreApplication::sendEvent(list_, event);
        passing_ = false;
        if (list_->currentItem())
            fn_(list_->currentRow());
        return true;
    }

private:
    QListWidget* list_;
    std::function<void(int)> fn_;
    bool passing_ = false;
};

} // namespace

void onRowChosenByKey(QListWidget* list, std::function<void(int)> fn)
{
    list->installEventFilter(new RowKeys(list, std::move(fn)));
}

QListWidgetItem* insertSorted(QListWidget* list, const QString& text)
{
    // Binary search on the list's own rows.
    int lo = 0, hi = list->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compareAlphabetically(list->item(mid)->text(), text) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    auto* item = new QListWidgetItem(text);
    list->insertItem(lo, item);
    return item;
}

} // namespace quendra
