#pragma once
// Controls every window makes the same way.
#include <QColor>
#include <QFont>
#include <QString>

class QPushButton;
class QWidget;

namespace quendra {

// A button with its object name and tooltip; never a default button, so Return in a box
// presses nothing, while Return on the focused button presses it.
QPushButton* formButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip);

// "Courier New" 8.25, the font of every list whose columns must line up.
QFont fixedPitchFont();

// The colour of a list row that earns no certificate (below the minimum in the
// certificates window, beyond reach of it on the roster); the row's text stays as it is.
QColor belowMinimumColour();

// Room in a list for rows of that many characters of its font, as wide as the screen
// allows: on a narrower screen the rows scroll sideways.
void roomForRows(QWidget* list, int characters, int rows);

// The section of the help that F1 opens while window is in front: the title of one of
// the help file's sections.
void setHelpSection(QWidget* window, const QString& title);
// The section window names; empty when it names none.
QString helpSection(const QWidget* window);

} // namespace quendra
