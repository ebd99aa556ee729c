// Qt's own texts speak Italian: the code box's context menu and the message boxes' buttons.
#include "desk/form1.h"
#include "platform/formcombo.h"
#include "platform/messages.h"
#include "startup/qttranslations.h"
#include "support/testworld.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace quendra;
using namespace quendra::test;

namespace {

// Checks that Qt's own widgets speak Italian in a line edit's context menu and on the buttons of
// real message boxes. init runs before each test function and each data row, so every check starts
// from an Italian installation. The menu checks read their entries through shownTexts. The box
// checks go through showAndPressReturn, whose timer fills a SeenBox while the service waits for
// the answer and then presses Return.
QStringList shownTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* a : actions) {
        // The part after a tab is the shortcut and the ampersand marks the mnemonic, so
        // "&Copia\tCtrl+C" is noted as "Copia".
        if (!a->isSeparator())
            texts << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    }
    return texts;
}

// Captions are stored without ampersands; defaultButton stays empty if the box has no default.
struct SeenBox {
    QStringList buttons;
    QString defaultButton;
};

// Shows a real box through the service; while it is open, notes its buttons and
// presses Return (after the reader's suffix guard has let keys through again).
Answer showAndPressReturn(Buttons buttons, SeenBox& seen)
{
    // show() returns only once the box is closed, so the box is examined from a timer that runs in
    // its event loop and must be started before the call.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The box stays open another 400 ms, time for many more ticks; without the stop each would
        // append the captions again.
        poll.stop();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text().remove(QLatin1Char('&'));
        // Button order depends on the platform's style; sorted, the captions can be compared with
        // fixed lists.
        seen.buttons.sort();
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
        // With box as context the call is dropped if the box is destroyed first.
        QTimer::singleShot(400, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
    });
    poll.start();
    QtMessageService service;
    return service.show(QStringLiteral("Domanda di prova"), buttons);
}

} // namespace

class QtTextsTest : public QObject {
    Q_OBJECT

private slots:
    // The locale is passed explicitly so that the machine's own language has no say.
    void init() { QVERIFY(installQtTranslations(QLocale(QLocale::Italian, QLocale::Italy))); }

    // Qt's Italian catalog says "Rifai" for Redo; the office says "Ripeti".
    void theCodeBoxContextMenuIsItalian()
    {
        TestWorld w;
        Form1& f = w.open().form1();
        QLineEdit* edit = ui(f).cmbcod->lineEdit();
        edit->setText(QStringLiteral("0010001"));
        const QPoint at = edit->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // Read before closing and compared after it: a failed QCOMPARE leaves the function at once
        // and would leave the popup open.
        const QStringList texts = shownTexts(menu->actions());
        menu->close();
        QCOMPARE(texts, (QStringList{QStringLiteral("Annulla"), QStringLiteral("Ripeti"), QStringLiteral("Taglia"),
                                     QStringLiteral("Copia"), QStringLiteral("Incolla"), QStringLiteral("Elimina"),
                                     QStringLiteral("Seleziona tutto")}));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void aSystemWithoutQtTranslationsStillGetsItalian()
    {
        QVERIFY(installQtTranslations(QLocale::c()));
        QLineEdit edit;
        QScopedPointer<QMenu> menu(edit.createStandardContextMenu());
        // Index 5 is the sixth entry, after Annulla, Ripeti, Taglia, Copia and Incolla; value()
        // gives an empty string if the menu is shorter.
        QCOMPARE(shownTexts(menu->actions()).value(5), QStringLiteral("Elimina"));
    }

    void messageButtonsAndTheirDefault_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("byDefault");
        QTest::addColumn<Answer>("onReturn");
        QTest::newRow("OK") << Buttons::Ok << QStringList{QStringLiteral("OK")} << QStringLiteral("OK") << Answer::Ok;
        QTest::newRow("OK e Annulla") << Buttons::OkCancel
                                      << QStringList{QStringLiteral("Annulla"), QStringLiteral("OK")}
                                      << QStringLiteral("OK") << Answer::Ok;
        // Same buttons as the row above, other default: only the caption noted and the answer to
        // Return tell them apart.
        QTest::newRow("Annulla predefinito")
            << Buttons::OkCancelDefaultCancel << QStringList{QStringLiteral("Annulla"), QStringLiteral("OK")}
            << QStringLiteral("Annulla") << Answer::Cancel;
        QTest::newRow("Sì e No") << Buttons::YesNo << QStringList{QStringLiteral("No"), QStringLiteral("Sì")}
                                 << QStringLiteral("Sì") << Answer::Yes;
        QTest::newRow("No predefinito") << Buttons::YesNoDefaultNo
                                        << QStringList{QStringLiteral("No"), QStringLiteral("Sì")}
                                        << QStringLiteral("No") << Answer::No;
    }

    void messageButtonsAndTheirDefault()
    {
        QFETCH(Buttons, buttons);
        QFETCH(QStringList, shown);
        QFETCH(QString, byDefault);
        QFETCH(Answer, onReturn);
        SeenBox seen;
        QCOMPARE(showAndPressReturn(buttons, seen), onReturn);
        QCOMPARE(seen.buttons, shown);
        QCOMPARE(seen.defaultButton, byDefault);
    }
};

QTEST_MAIN(QtTextsTest)
#include "test_qttexts.moc"
