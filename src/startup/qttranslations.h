#pragma once
#include <QLocale>

namespace quendra {

// Installs Qt's own translations (context menus, standard buttons, dialogs) for the
// locale, Italian when Qt has none for it, as the program's own texts are Italian.
// Returns false when no catalog could be loaded (qt6-translations-l10n missing).
bool installQtTranslations(const QLocale& locale = QLocale::system());

} // namespace quendra
