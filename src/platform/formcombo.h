#pragma once
// An editable combo box as the windows use it: changed() when typing or the program
// changes its text, clicked() when an entry is chosen from its list, lostFocus() when
// the focus goes to another control. It never adds typed text to its own list.
#include <QComboBox>
#include <functional>

class QListWidget;
class QListWidgetItem;

namespace quendra {

class FormCombo : public QComboBox {
    Q_OBJECT
public:
    explicit FormCombo(const QString& objectName, QWidget* parent = nullptr, bool sorted = true);

    QString text() const { return currentText(); }
    // Sets the text; changed() follows when it differs from the shown one.
    void setText(const QString& text);
    // Empties list and text together.
    void clearAll();
    // Adds an entry, in alphabetical order ignoring case when sorted.
    void addEntry(const QString& entry);
    // Adds many in one pass, placed as addEntry one by one would place them.
    void addEntries(QStringList entries);
    QStringList entries() const;
    // The list made only when something reads it (the drop-down, count, findText,
    // itemText, entries, view), by fill, for lists of many thousands that the desk
    // rarely opens. clearAll forgets it.
    void setEntriesOnDemand(std::function<QStringList()> fill);
    // Reading the list makes it first, when it is still to be made.
    int count() const;
    int findText(const QString& text, Qt::MatchFlags flags = Qt::MatchExactly | Qt::MatchCaseSensitive) const;
    QString itemText(int index) const;
    QAbstractItemView* view() const;
    void showPopup() override;
    // Gives the box the focus with its whole text selected.
    void focusAndSelect();

signals:
    void changed();
    void clicked();
    void lostFocus();
    // Return or Enter pressed in the box (a barcode reader's suffix, usually).
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the list on demand, if it is still to be made.
    void makeEntries() const;
    bool sorted_;
    mutable std::function<QStringList()> fill_;
};

// Runs fn when w loses the focus to another control of its window (not to a popup, the
// menu bar, a message box or another window).
void onLostFocus(QWidget* w, std::function<void()> fn);

// Stops every handler of a window and its controls: no signal, no focus handler runs
// any more. For windows about to be destroyed.
void silenceWindow(QWidget* root);

// Runs fn(row of the current item) when Space, Return or Enter is pressed in the list: the
// keyboard's click on a row. Moving through the rows with the arrows chooses nothing.
void onRowChosenByKey(QListWidget* list, std::function<void(int)> fn);

// Inserts text into a list widget at its place in alphabetical order ignoring case.
QListWidgetItem* insertSorted(QListWidget* list, const QString& text);

} // namespace quendra
