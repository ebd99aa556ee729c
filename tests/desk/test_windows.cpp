// The program's windows as a window manager shows them: each titled with what it is.
#include "desk/deskworld.h"
#include "desk/form12.h"
#include "enrollment/form11.h"
#include "housekeeping/helpwindow.h"
#include "masters/form2.h"
#include "masters/form3.h"
#include "masters/form4.h"
#include "masters/masterwindows.h"
#include "printing/form13.h"
#include "printing/form6.h"
#include "printing/form7.h"
#include "printing/form8.h"
#include "printing/form9.h"

#include <QFrame>
#include <QGroupBox>
#include <QRegularExpression>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

// Both tests start the same way: a TestWorld filled by fillDesk() opens a Session, and
// openFromMenu() brings up one of the Session's windows from the name of its menu action. The
// first test runs once per table row, in a world of its own, and compares the window's title. The
// second opens the same eleven windows one after another in a single world and searches the widget
// tree of each, and of Form1, for controls without an object name.
class WindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this table with the test of the same name less "_data". An action named here
    // also needs an entry in that test's hash of windows.
    void everyWindowSaysWhatItIs_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("courses") << "mncorsoagg"
                                 << "Aggiornamento corsi";
        QTest::newRow("associations") << "mnassagg"
                                      << "QUENDRA - Associazioni";
        QTest::newRow("volunteers") << "mnpartagg"
                                    << "QUENDRA - Partecipanti";
        QTest::newRow("enrollment") << "mniscr"
                                    << "Iscrizione ai corsi";
        QTest::newRow("journal") << "mngiornale"
                                 << "Giornale delle letture";
        QTest::newRow("course labels") << "mnstetic"
                                       << "Stampa etichette";
        QTest::newRow("address labels") << "mnstetinas"
                                        << "Stampa etichette indirizzi - Elenco Associazioni";
        QTest::newRow("address setup") << "mnsetind"
                                       << "Setup indirizzi";
        QTest::newRow("certificates") << "mnattsvol"
                                      << "Stampa Attestati";
        QTest::newRow("printers") << "mnstampanti"
                                  << "Stampanti";
        QTest::newRow("help") << "mnhelp"
                              << "Guida di QUENDRA";
    }

    void everyWindowSaysWhatItIs()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        // The hash holds functions rather than widgets, so that a row asks the Session for its own
        // window alone.
        const QHash<QString, std::function<QWidget*()>> windows{
            {QStringLiteral("mncorsoagg"), [&] { return static_cast<QWidget*>(&s.form2()); }},
            {QStringLiteral("mnassagg"), [&] { return static_cast<QWidget*>(&s.form3()); }},
            {QStringLiteral("mnpartagg"), [&] { return static_cast<QWidget*>(&s.form4()); }},
            {QStringLiteral("mniscr"), [&] { return static_cast<QWidget*>(&s.form11()); }},
            {QStringLiteral("mngiornale"), [&] { return static_cast<QWidget*>(&s.form12()); }},
            {QStringLiteral("mnstetic"), [&] { return static_cast<QWidget*>(&s.form7()); }},
            {QStringLiteral("mnstetinas"), [&] { return static_cast<QWidget*>(&s.form8()); }},
            {QStringLiteral("mnsetind"), [&] { return static_cast<QWidget*>(&s.form9()); }},
            {QStringLiteral("mnattsvol"), [&] { return static_cast<QWidget*>(&s.form6()); }},
            {QStringLiteral("mnstampanti"), [&] { return static_cast<QWidget*>(&s.form13()); }},
            {QStringLiteral("mnhelp"), [&] { return static_cast<QWidget*>(&s.helpWindow()); }},
        };
        // An action missing from the hash would yield an empty std::function, and calling that
        // throws std::bad_function_call instead of failing a check.
        QWidget* window = windows.value(action)();
        QVERIFY(openFromMenu(s, qPrintable(action), window));
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(window->windowTitle(), title);
        // QCOMPARE has already returned if the title differs from the row's, so this check guards
        // the table itself: a row that expected "Form12" would fail here.
        static const QRegularExpression internal(QStringLiteral("^Form\\d+$"));
        QVERIFY(!internal.match(window->windowTitle()).hasMatch());
    }

    // Every control the windows put up carries its name (the tests and the accessibility
    // tools find it by that name); Qt's own parts inside a control are left out.
    void everyControlHasItsName()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        const QList<std::pair<const char*, QWidget*>> windows{
            {"mncorsoagg", &s.form2()},   {"mnassagg", &s.form3()},    {"mnpartagg", &s.form4()},
            {"mniscr", &s.form11()},      {"mngiornale", &s.form12()}, {"mnstetic", &s.form7()},
            {"mnstetinas", &s.form8()},   {"mnsetind", &s.form9()},    {"mnattsvol", &s.form6()},
            {"mnstampanti", &s.form13()}, {"mnhelp", &s.helpWindow()},
        };
        // Gathered over all the windows, so that one failing run names every control still to be
        // named.
        QStringList unnamed;
        // A std::function because the lambda calls itself. Each call sees direct children only,
        // and the recursion decides how deep to go. Child windows are passed over, since
        // findChildren() also returns dialogs parented to this one. An unnamed QLabel inside an
        // unnamed QFrame of Form1 is reported as "Form1/QFrame()/QLabel".
        const std::function<void(QWidget*, const QString&)> walk = [&](QWidget* parent, const QString& path) {
            for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Pieces Qt makes itself: a window's size grip, a main window's own bars
                // and their extension buttons.
                if (qobject_cast<QSizeGrip*>(child) || child->windowType() == Qt::Popup
                    || child->objectName().startsWith(QLatin1String("qt_")) || child->isWindow())
                    continue;
                const QString here = path + QLatin1Char('/') + QString::fromLatin1(child->metaObject()->className());
                if (child->objectName().isEmpty())
                    unnamed << here;
                // The kinds are compared exactly, not by inheritance: a QLabel is a QFrame too,
                // but has a meta-object of its own and is not entered. A new container class must
                // be added to this condition, or the controls inside it go unchecked.
                const QMetaObject* kind = child->metaObject();
                // Only plain containers hold controls of ours.
                if (kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject
                    || kind == &QGroupBox::staticMetaObject || kind == &QStatusBar::staticMetaObject)
                    walk(child, here + QLatin1Char('(') + child->objectName() + QLatin1Char(')'));
            }
        };
        walk(&s.form1(), QStringLiteral("Form1"));
        for (const auto& [action, window] : windows) {
            // Opened before the walk, so that controls created on opening are looked at as well.
            QVERIFY2(openFromMenu(s, action, window), action);
            walk(window, QString::fromLatin1(window->metaObject()->className()));
            window->hide();
        }
        QUENDRA_VERIFY_MESSAGES(w);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(WindowsTest)
#include "test_windows.moc"
