#include "startup/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace quendra {

namespace {

// The office's own word where Qt's Italian catalog uses another: the undo pair of the
// text boxes' menu reads "Annulla/Ripeti", as the operators' other programs say.
class OfficeWords : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        const QByteArrayView ctx(context ? context : "");
        if (QByteArrayView(sourceText ? sourceText : "") == "&Redo"
            && (ctx == "QLineEdit" || ctx == "QWidgetTextControl"))
            return QStringLiteral("&Ripeti");
        return {}; // the next catalog answers
    }
};

void uninstall(QCoreApplication* app, const QString& name)
{
    delete app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly); // uninstalls itself
}

} // namespace

bool installQtTranslations(const QLocale& locale)
{
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("qtTranslations");
    const QString wordsName = QStringLiteral("officeWords");
    uninstall(app, wordsName);
    uninstall(app, name);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    translator->setObjectName(name);
    // "qt" is the catalog that pulls in qtbase and the other modules' catalogs.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder)
        && !translator->load(QStringLiteral("qt_it"), folder))
        return false;
    const bool italian = translator->language().startsWith(QLatin1String("it"));
    translator->setParent(app);
    if (!QCoreApplication::installTranslator(translator.release()))
        return false;
    if (italian) {
        // Installed after Qt's catalog, so it is asked first.
        auto* words = new OfficeWords;
        words->setObjectName(wordsName);
        words->setParent(app);
        QCoreApplication::installTranslator(words);
    }
    return true;
}

} // namespace quendra
