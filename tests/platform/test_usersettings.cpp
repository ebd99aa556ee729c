// The user's settings in one file, ~/.config/QUENDRA/QUENDRA.conf: the desk's sounds and
// the printers picked together, with what an earlier version kept in quendra.conf.
#include "desk/session.h"
#include "platform/printerchoice.h"
#include "platform/usersettings.h"
#include "support/testworld.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

// Runs the takeover of older settings on real files in a temporary folder. initTestCase points the
// user's settings there; the test then writes both files, lets a PrinterChoice and a Session work
// on them, and reads the result back from disk. A value already in QUENDRA.conf wins over the
// older one, a value found only in quendra.conf is carried across, and the older file is gone at
// the end.
class UserSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

    QString configFolder() const { return QDir(home_.path()).filePath(QStringLiteral("QUENDRA")); }

private slots:
    void initTestCase()
    {
        // The user's configuration folder of this test alone.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.path());
    }

    void oneFileTakesOverTheValuesOfQuendraConf()
    {
        QVERIFY(QDir().mkpath(configFolder()));
        {
            // Both writers end with this block, which puts their values on disk before the code
            // under test looks for them.
            QSettings earlier(QDir(configFolder()).filePath(QStringLiteral("quendra.conf")), QSettings::IniFormat);
            earlier.setValue(QStringLiteral("suoni"), false);
            earlier.setValue(QStringLiteral("stampanti/elenchi"), QStringLiteral("VECCHIA"));
            QSettings kept(QDir(configFolder()).filePath(QStringLiteral("QUENDRA.conf")), QSettings::IniFormat);
            kept.setValue(QStringLiteral("stampanti/elenchi"), QStringLiteral("ELENCHI"));
        }

        TestWorld w;
        PrinterChoice choice;
        QCOMPARE(choice.chosen(PrintJob::Lists), QStringLiteral("ELENCHI")); // the one kept here stays
        {
            // The session ends with this block, before its file is read again below.
            Session s(w.folder(), Services{&w.messages, &w.printer, &w.launcher, &choice, nullptr, {}});
            QCOMPARE(s.settings().fileName(), QDir(configFolder()).filePath(QStringLiteral("QUENDRA.conf")));
            QVERIFY(!s.soundsOn()); // taken over from quendra.conf
            s.setSoundsOn(true);
            choice.choose(PrintJob::Labels, PrinterChoice::pdf());
        }
        // The exact list shows that quendra.conf is gone and that nothing else was left beside the
        // new file.
        QCOMPARE(QDir(configFolder()).entryList(QDir::Files), QStringList{QStringLiteral("QUENDRA.conf")});
        const QSettings one(QDir(configFolder()).filePath(QStringLiteral("QUENDRA.conf")), QSettings::IniFormat);
        QCOMPARE(one.value(QStringLiteral("suoni")).toBool(), true);
        QCOMPARE(one.value(QStringLiteral("stampanti/etichette")).toString(), PrinterChoice::pdf());
        QCOMPARE(one.value(QStringLiteral("stampanti/elenchi")).toString(), QStringLiteral("ELENCHI"));
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

QTEST_MAIN(UserSettingsTest)
#include "test_usersettings.moc"
