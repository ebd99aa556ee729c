/*
 * Builds the window where the printers for labels and for lists are picked, and keeps the picks
 * through printerChoice(). Both ways of filling the boxes end in showPrinters: activate() passes
 * the kept choices, refreshPrinters() what the boxes show at that moment. Picks stay in the boxes
 * until salva() stores them, so an activate() before that puts the kept ones back. The value of an
 * entry is its item data; the text is for the user.
 */
#include "printing/form13.h"

#include "deskapi/windowservices.h"
#include "platform/formwidgets.h"
#include "platform/printerchoice.h"

#include <QComboBox>
#include <QEvent>
#include <QSignalBlocker>
#include <functional>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendra {

namespace {

// Display texts only: what is stored is the item data, so rewording them does not affect a kept
// choice.
const QString kSystemDefault = QStringLiteral("Predefinita del sistema");
const QString kPdfFile = QStringLiteral("File PDF nella cartella di lavoro");

// Lists the printers anew whenever its list opens: a printer installed while the window
// stayed open is there.
class PrinterBox : public QComboBox {
public:
    PrinterBox(QWidget* parent, std::function<void()> beforeOpening)
        : QComboBox(parent),
          beforeOpening_(std::move(beforeOpening))
    {
    }
    void showPopup() override
    {
        // The callback has to run before the base class opens the list, as it clears and refills
        // this very box.
        beforeOpening_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> beforeOpening_;
};

} // namespace

Form13::Form13(WindowServices& ui) : QWidget(nullptr), ui_(ui)
{
    setHelpSection(this, QStringLiteral("Stampanti"));
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Stampanti"));

    auto combo = [&](const QString& name, const QString& tip) {
        // The callback captures the form, which is also the parent of the box, so the box does not
        // outlive it.
        auto* box = new PrinterBox(this, [this] { refreshPrinters(); });
        box->setObjectName(name);
        box->setToolTip(tip);
        // The width follows the minimum of 30 characters and not the entries, so a long printer
        // name does not widen the window.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(30);
        return box;
    };
    cmbetichette = combo(QStringLiteral("cmbetichette"),
                         QStringLiteral("Stampante dei tesserini, delle etichette corsi e delle etichette indirizzi."));
    cmbelenchi = combo(QStringLiteral("cmbelenchi"), QStringLiteral("Stampante della lista presenze e degli elenchi."));
    auto caption = [&](const QString& name, const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        // The caption text doubles as the accessible name of its box, so a screen reader announces
        // the same words.
        label->setBuddy(buddy);
        buddy->setAccessibleName(text);
        return label;
    };
    QLabel* labels = caption(QStringLiteral("Label1"), QStringLiteral("Etichette e tesserini"), cmbetichette);
    QLabel* lists = caption(QStringLiteral("Label2"), QStringLiteral("Liste ed elenchi"), cmbelenchi);
    lblpredefinita = new QLabel(this);
    lblpredefinita->setObjectName(QStringLiteral("lblpredefinita"));
    lblpredefinita->setWordWrap(true);

    cmdsalva = formButton(this, QStringLiteral("cmdsalva"), QStringLiteral("Salva"),
                          QStringLiteral("Premere per usare da ora le stampanti scelte."));
    cmdesci = formButton(this, QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                         QStringLiteral("Premere per uscire senza cambiare le stampanti."));

    auto* fields = new QGridLayout;
    fields->addWidget(labels, 0, 0);
    fields->addWidget(cmbetichette, 0, 1);
    fields->addWidget(lists, 1, 0);
    fields->addWidget(cmbelenchi, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdsalva);
    buttons->addWidget(cmdesci);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lblpredefinita);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(cmdsalva, &QPushButton::clicked, this, [this] { salva(); });
    // Closing this way stores nothing.
    connect(cmdesci, &QPushButton::clicked, this, [this] { hide(); });
    ui_.activation.watch(this, [this] { activate(); });
    // Fills the boxes at once, without waiting for an activation. It has to come after both boxes
    // and lblpredefinita are made, because showPrinters uses all three.
    activate();
}

void Form13::fill(QComboBox* box, const QString& chosen, const QStringList& printers)
{
    // Clearing and refilling would otherwise send out index changes as if the user had picked
    // something.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(kSystemDefault, QString());
    for (const QString& p : printers)
        box->addItem(p, p);
    box->addItem(kPdfFile, PrinterChoice::pdf());
    // A kept printer that is gone is still shown, so that the user sees what to change.
    int at = box->findData(chosen);
    // With two printers installed the entries are the default at 0, the printers at 1 and 2 and
    // the PDF file at 3. A kept printer not among them is added at 4 and selected, so saving
    // without touching the box keeps it.
    if (at < 0) {
        box->addItem(chosen, chosen);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

void Form13::activate()
{
    showPrinters(ui_.printerChoice().chosen(PrintJob::Labels), ui_.printerChoice().chosen(PrintJob::Lists));
}

// Both current values are read before showPrinters clears either box; reading the second after the
// first refill would work, but reading a box after its own clear would lose the pick.
void Form13::refreshPrinters()
{
    // What the user picked and has not saved yet stays picked.
    showPrinters(cmbetichette->currentData().toString(), cmbelenchi->currentData().toString());
}

bool Form13::event(QEvent* e)
{
    // Back from the system's printer settings (another program): no activation of ours
    // runs then, but a printer may have come.
    if (e->type() == QEvent::WindowActivate && cmbetichette)
        refreshPrinters();
    // The base class still gets the event, as the refresh is an addition to its handling.
    return QWidget::event(e);
}

void Form13::showPrinters(const QString& labels, const QString& lists)
{
    // One query serves both boxes, so they offer the same printers.
    const QStringList printers = PrinterChoice::systemPrinters();
    fill(cmbetichette, labels, printers);
    fill(cmbelenchi, lists, printers);
    const QString fallback = PrinterChoice::systemDefault();
    // Three cases: a system default is named; with no default and no printers the user learns that
    // prints become PDF files; with printers but no default the user is asked to choose one for
    // each kind of print.
    if (!fallback.isEmpty())
        lblpredefinita->setText(QStringLiteral("Stampante predefinita del sistema: %1").arg(fallback));
    else if (printers.isEmpty())
        lblpredefinita->setText(
            QStringLiteral("Nessuna stampante installata: le stampe diventano file PDF nella "
                           "cartella di lavoro."));
    else
        lblpredefinita->setText(
            QStringLiteral("Nessuna stampante predefinita nel sistema: scegliere una stampante "
                           "per ogni stampa."));
}

void Form13::salva()
{
    // The item data is stored, not the visible text, so the default and PDF entries keep their
    // meaning whatever their wording.
    ui_.printerChoice().choose(PrintJob::Labels, cmbetichette->currentData().toString());
    ui_.printerChoice().choose(PrintJob::Lists, cmbelenchi->currentData().toString());
    hide();
}

} // namespace quendra
