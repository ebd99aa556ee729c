/*
 * Lists associations or volunteers and prints an address label for each selected row. In
 * volunteers mode the window works in two steps: a click on an association swaps the list for its
 * volunteers, and later clicks just toggle the selection. The mode and the step reached are kept
 * in the workspace state, not in the window. Printing first queues all selected rows in the spool,
 * through the cursor each lookup has placed, and then prints from the spool read back.
 */
#include "printing/form8.h"

#include "deskapi/workspace.h"
#include "deskapi/windowservices.h"
#include "platform/fixedpitchrows.h"
#include "platform/formcombo.h"
#include "platform/formwidgets.h"
#include "printing/addresslabels.h"
#include "records/labelspool.h"
#include "records/fields.h"
#include "records/scan.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendra {

Form8::Form8(Workspace& ws, WindowServices& ui) : QWidget(nullptr), ws_(ws), ui_(ui)
{
    setHelpSection(this, QStringLiteral("Etichette indirizzi"));
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Stampa etichette indirizzi"));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Elenco"));
    List1->setToolTip(QStringLiteral("Cliccare per selezionare le etichette indirizzi da stampare."));
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    List1->setFont(fixedPitchFont());
    useFixedPitchRows(List1);
    // Room for a whole row: 50 characters of name, the code and a locality.
    roomForRows(List1, 90, 20);

    auto button = [&](const QString& name, const QString& text, const QString& tip) {
        return formButton(this, name, text, tip);
    };
    cmdstampasel = button(QStringLiteral("cmdstampasel"), QStringLiteral("Stampa selezionati"),
                          QStringLiteral("Premere per stampare le etichette indirizzi selezionate."));
    cmdstampa = button(QStringLiteral("cmdstampa"), QStringLiteral("Stampa tutti"),
                       QStringLiteral("Premere per stampare tutte le etichette indirizzi contenute nella lista."));
    cmdesci = button(QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                     QStringLiteral("Premere per uscire dalla stampa etichette indirizzi."));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdstampasel);
    buttons->addWidget(cmdstampa);
    buttons->addStretch();
    buttons->addWidget(cmdesci);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(buttons);

    // The item is turned into its row number so that mouse and keyboard share one handler.
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { listClicked(List1->row(item)); });
    onRowChosenByKey(List1, [this](int row) { listClicked(row); });
    connect(cmdstampasel, &QPushButton::clicked, this, [this] { stampaSelezionati(); });
    connect(cmdstampa, &QPushButton::clicked, this, [this] { stampaTutti(); });
    connect(cmdesci, &QPushButton::clicked, this, [this] { hide(); });

    ui_.activation.watch(this, [this] { activate(); });
}

void Form8::activate()
{
    // An empty spool at every coming here; a write failure shows at the next run.
    emptySpool(ws_.state.fileetichette);
    listaassociazioni(ws_, *this);
    if (ws_.state.modoindirizzi == AddressMode::Volunteers)
        ui_.msg(QStringLiteral("Scegli l'associazione."));
}

void Form8::listClicked(int row)
{
    // Outside this range item(row) is null, and its text is read below.
    if (row < 0 || row >= List1->count())
        return;
    // Goes on just for the choice of an association in volunteers mode; once the volunteers are
    // listed, a click has no effect beyond the selection.
    if (ws_.state.modoindirizzi != AddressMode::Volunteers || ws_.state.elencovolontari)
        return;
    ws_.state.elencovolontari = true;
    const QString code = associationCodeOfRow(List1->item(row)->text());
    ui_.pointer.hourglass();
    // Places Data2 on the clicked association before the volunteers are listed; listavolontari is
    // given no code of its own.
    if (scanFor(ws_.Data2(), fields::CODASS, code)) {
        listavolontari(ws_, *this);
        ui_.pointer.normal();
        return;
    }
    ui_.pointer.normal();
    ui_.msg(QStringLiteral("Associazione non trovata"));
    listavolontari(ws_, *this);
    ui_.pointer.normal();
}

void Form8::stampaSelezionati()
{
    const QString& spool = ws_.state.fileetichette;
    if (!emptySpool(spool)) {
        ui_.pointer.normal();
        ui_.msg(spoolNotWritableText());
        return;
    }
    // Read once, so the whole run uses the same table, the same way of cutting the code from the
    // row, and the same message.
    const bool volunteers = ws_.state.modoindirizzi == AddressMode::Volunteers;
    int counter = 0;
    for (int i = 0; i < List1->count(); ++i) {
        if (!List1->item(i)->isSelected())
            continue;
        const QString row = List1->item(i)->text();
        ui_.pointer.hourglass();
        // The queuing calls below receive no record, so they depend on this lookup having made the
        // row current in Data3 or Data2.
        const bool found = volunteers ? scanFor(ws_.Data3(), fields::CODPART, volunteerCodeOfRow(row))
                                      : scanFor(ws_.Data2(), fields::CODASS, associationCodeOfRow(row));
        // A missing row ends the whole run. With three rows selected and the second not found, the
        // first is already queued but nothing is printed.
        if (!found) {
            ui_.pointer.normal();
            ui_.msg(volunteers ? QStringLiteral("Volontario non trovato") : QStringLiteral("Associazione non trovata"));
            return;
        }
        if (!(volunteers ? accodavolontario(ws_, ui_) : accodaassociazione(ws_, ui_))) {
            ui_.pointer.normal();
            ui_.msg(spoolNotWritableText());
            return;
        }
        ++counter;
    }
    ui_.pointer.normal();
    ui_.msg(QStringLiteral("Etichette stampate:  ") + QString::number(counter));
    // Printing starts after the whole selection has been queued, so a failure in the loop above
    // leaves no partial print. Records come out in list order, as they were appended.
    for (const LabelRecord& record : readSpool(spool))
        stampaindirizzo(ws_, ui_, record);
    ui_.pointer.normal();
}

void Form8::stampaTutti()
{
    ui_.pointer.hourglass();
    // Printing all is printing a full selection, so both buttons follow the same path and the same
    // stops. The rows stay selected afterwards.
    List1->selectAll();
    stampaSelezionati();
    ui_.pointer.normal();
}

} // namespace quendra
