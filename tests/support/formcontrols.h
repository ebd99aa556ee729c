#pragma once
// The windows' controls as a test reaches them: by their object names, the names of the
// design, as an operator finds them by their captions. The main window
// keeps its controls to itself.
#include "desk/banner.h"
#include "desk/form1.h"
#include "desk/session.h"
#include "platform/formcombo.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtGlobal>

namespace quendra::test {

// The child of parent named name, of type W. A test that asks for a control the window
// does not have stops there and names it, rather than following a null pointer.
template <class W>
W* child(const QObject* parent, const QString& name)
{
    W* found = parent ? parent->findChild<W*>(name) : nullptr;
    if (!found)
        qFatal("No %s named \"%s\" in %s", W::staticMetaObject.className(), qPrintable(name),
               parent ? qPrintable(parent->objectName()) : "nothing");
    return found;
}

// The main window's controls, found by their names when asked for: ui(f).cmbcod.
struct MainControls {
    explicit MainControls(const Form1& f)
        : cmbcod(child<FormCombo>(&f, QStringLiteral("cmbcod"))),
          cmbass(child<FormCombo>(&f, QStringLiteral("cmbass"))),
          cmbnome(child<FormCombo>(&f, QStringLiteral("cmbnome"))),
          cmbcorso(child<FormCombo>(&f, QStringLiteral("cmbcorso"))),
          dataatt(child<QLineEdit>(&f, QStringLiteral("dataatt"))),
          datain(child<QLineEdit>(&f, QStringLiteral("datain"))),
          textiscr(child<QLineEdit>(&f, QStringLiteral("textiscr"))),
          textpres(child<QLineEdit>(&f, QStringLiteral("textpres"))),
          List1(child<QListWidget>(&f, QStringLiteral("List1"))),
          List2(child<QListWidget>(&f, QStringLiteral("List2"))),
          cmdregistra(child<QPushButton>(&f, QStringLiteral("cmdregistra"))),
          cmdann(child<QPushButton>(&f, QStringLiteral("cmdann"))),
          cmdstampa(child<QPushButton>(&f, QStringLiteral("cmdstampa"))),
          cmdexit(child<QPushButton>(&f, QStringLiteral("cmdexit"))),
          cmdannultima(child<QPushButton>(&f, QStringLiteral("cmdannultima"))),
          lblesito(child<Banner>(&f, QStringLiteral("lblesito"))),
          lblsolalettura(child<QLabel>(&f, QStringLiteral("lblsolalettura")))
    {
    }

    FormCombo* const cmbcod;
    FormCombo* const cmbass;
    FormCombo* const cmbnome;
    FormCombo* const cmbcorso;
    QLineEdit* const dataatt;
    QLineEdit* const datain;
    QLineEdit* const textiscr;
    QLineEdit* const textpres;
    QListWidget* const List1;
    // Hidden: the participant code of each List1 row, at the same position.
    QListWidget* const List2;
    QPushButton* const cmdregistra;
    QPushButton* const cmdann;
    QPushButton* const cmdstampa;
    QPushButton* const cmdexit;
    QPushButton* const cmdannultima;
    Banner* const lblesito;
    QLabel* const lblsolalettura;
};

inline MainControls ui(const Form1& f)
{
    return MainControls(f);
}

inline MainControls ui(Session& s)
{
    return MainControls(s.form1());
}

} // namespace quendra::test
