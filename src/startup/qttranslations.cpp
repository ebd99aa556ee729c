#include "startup/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace quendra {

bool installQtTranslations(const QLocale& locale)
{
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("qtTranslations");
    delete app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly); // uninstalls itself
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    translator->setObjectName(name);
    // "qt" is the catalog that pulls in qtbase and the other modules' catalogs.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder)
        && !translator->load(QStringLiteral("qt_it"), folder))
        return false;
    translator->setParent(app);
    return QCoreApplication::installTranslator(translator.release());
}

} // namespace quendra
