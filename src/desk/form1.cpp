#include "desk/form1.h"

#include "desk/fillers.h"
#include "desk/lookup.h"
#include "desk/registration.h"
#include "desk/roster.h"
#include "desk/session.h"
#include "enrollment/form11.h"
#include "housekeeping/archivereset.h"
#include "housekeeping/helpwindow.h"
#include "masters/form2.h"
#include "masters/form3.h"
#include "masters/form4.h"
#include "platform/formcombo.h"
#include "platform/formwidgets.h"
#include "printing/form6.h"
#include "printing/form7.h"
#include "printing/form8.h"
#include "printing/form9.h"
#include "printing/lists.h"
#include "records/scan.h"
#include "records/sidefiles.h"
#include "statistics/statistica.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

namespace quendra {

namespace {

// Twips of the design to pixels of this screen.
int px(QWidget* w, int twips)
{
    return twips * w->logicalDpiX() / 1440;
}

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(w, left), px(w, top), px(w, width), px(w, height));
}

QFont sansSerif(double points, bool bold = false)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

Form1::Form1(Session& session) : QMainWindow(nullptr), s_(session)
{
    // Where the windows' design font is missing, its metric stand-in keeps a full date
    // inside the boxes drawn for it.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Gestione corsi"));
    buildControls();
    buildMenus();
    s_.activation.watch(this, [this] { activate(); });
    load();
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Form1Controls"));
    setCentralWidget(central);
    central->setMinimumSize(px(central, 11880), px(central, 7900));
    resize(px(this, 11880), px(this, 8310));

    auto caption = [&](const QString& name, const QString& text, int l, int t, int w, int h, QWidget* buddy) {
        auto* label = new QLabel(text, central);
        label->setObjectName(name);
        label->setFont(sansSerif(9.75, true));
        label->setAlignment(Qt::AlignCenter);
        label->setBuddy(buddy);
        place(label, l, t, w, h);
        buddy->setAccessibleName(text);
        return label;
    };
    auto textBox = [&](const QString& name, const QString& tip, int l, int t, int w, int h) {
        auto* box = new QLineEdit(central);
        box->setObjectName(name);
        box->setToolTip(tip);
        box->setFont(sansSerif(12));
        box->setTextMargins(0, 0, 0, 0);
        place(box, l, t, w, h);
        return box;
    };
    auto combo = [&](const QString& name, const QString& tip, int l, int t, int w, int h) {
        auto* box = new FormCombo(name, central);
        box->setToolTip(tip);
        place(box, l, t, w, h);
        return box;
    };
    auto button = [&](const QString& name, const QString& text, const QString& tip, int l, int t, int w, int h) {
        QPushButton* b = formButton(central, name, text, tip);
        place(b, l, t, w, h);
        return b;
    };

    cmbcod = combo(QStringLiteral("cmbcod"),
                   QStringLiteral("Digitare il codice partecipante o leggerlo con lettore di codice a barre."), 2880, 360,
                   1455, 420);
    cmbcod->setFont(sansSerif(12));
    caption(QStringLiteral("Label1"), QStringLiteral("Codice Partecipante:"), 240, 360, 2535, 375, cmbcod);
    cmdregistra = button(QStringLiteral("cmdregistra"), QStringLiteral("Registra"),
                         QStringLiteral("Premi per registrare la presenza."), 4680, 360, 1215, 495);
    cmdann = button(QStringLiteral("cmdann"), QStringLiteral("Annulla"), QStringLiteral("Premi per annullare la presenza"),
                    6120, 360, 1215, 495);
    dataatt = textBox(QStringLiteral("dataatt"), QStringLiteral("Data del giorno nel formato GG/MM/AAAA."), 7800, 480,
                      1335, 375);
    caption(QStringLiteral("Label7"), QStringLiteral("Data"), 7800, 120, 1335, 375, dataatt);
    cmbass = combo(QStringLiteral("cmbass"), QStringLiteral("Associazione di appartenenza del partecipante."), 360, 1320,
                   5415, 315);
    caption(QStringLiteral("Label4"), QStringLiteral("Associazione"), 360, 1080, 5415, 255, cmbass);
    cmbnome = combo(QStringLiteral("cmbnome"), QStringLiteral("Scegliere il partecipante di cui registrare la presenza."),
                    6360, 1320, 5175, 315);
    caption(QStringLiteral("Label5"), QStringLiteral("Cognome Nome"), 6360, 1080, 5055, 255, cmbnome);
    cmbcorso = combo(QStringLiteral("cmbcorso"), QStringLiteral("Corso."), 360, 2040, 6855, 315);
    caption(QStringLiteral("Label6"), QStringLiteral("Corso"), 360, 1680, 6855, 255, cmbcorso);
    datain = textBox(QStringLiteral("datain"), QStringLiteral("Data inizio del corso."), 7320, 2040, 1335, 375);
    caption(QStringLiteral("Label8"), QStringLiteral("Data inizio"), 7320, 1680, 1335, 375, datain);
    textiscr = textBox(QStringLiteral("textiscr"), QStringLiteral("Numero degli iscritti al corso."), 9360, 2040, 735, 375);
    caption(QStringLiteral("Label3"), QStringLiteral("Iscritti"), 9240, 1680, 975, 375, textiscr);
    textpres = textBox(QStringLiteral("textpres"), QStringLiteral("Numero dei presenti nel giorno."), 10800, 2040, 735,
                       375);
    caption(QStringLiteral("Label2"), QStringLiteral("Presenti"), 10560, 1680, 1095, 375, textpres);

    List1 = new QListWidget(central);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(fixedPitchFont());
    List1->setAccessibleName(QStringLiteral("Elenco"));
    place(List1, 120, 2640, 11655, 3840);
    List2 = new QListWidget(central);
    List2->setObjectName(QStringLiteral("List2"));
    List2->hide();

    cmdstampa = button(QStringLiteral("cmdstampa"), QStringLiteral("Stampa"), QStringLiteral("Premere per stampare la lista."),
                       8760, 7320, 1095, 495);
    cmdexit = button(QStringLiteral("cmdexit"), QStringLiteral("Esci"),
                     QStringLiteral("Premere per chiudere l'applicazione."), 10200, 7320, 1095, 495);

    // Tab order follows the desk's work: course, dates, then the code box ready for the
    // first badge; then the buttons, the pickers, the counters and the list.
    const QList<QWidget*> order{cmbcorso, datain,  dataatt,  cmbcod, cmdregistra, cmdann,   cmbass,
                                cmbnome,  textiscr, textpres, List1,  cmdstampa,   cmdexit};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(cmbcod, &FormCombo::changed, this, [this] { codeChanged(s_); });
    connect(cmbcod, &FormCombo::clicked, this, [this] { codeLookup(s_); });
    connect(cmbcod, &FormCombo::lostFocus, this, [this] { codeLookupThroughFilters(s_); });
    connect(cmbcod, &FormCombo::returnPressed, this, [this] { codeReturnPressed(s_); });
    installBadgeReaderKeys(cmbcod);
    connect(cmbass, &FormCombo::clicked, this, [this] { associationPicked(s_); });
    connect(cmbnome, &FormCombo::clicked, this, [this] { namePicked(s_); });
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { listRowClicked(s_, List1->row(item)); });
    onRowChosenByKey(List1, [this](int row) { listRowClicked(s_, row); });
    connect(cmdregistra, &QPushButton::clicked, this, [this] { registration(s_); });
    connect(cmdann, &QPushButton::clicked, this, [this] { cancellation(s_); });
    connect(cmbcorso, &FormCombo::clicked, this, [this] { coursePicked(s_); });
    onLostFocus(dataatt, [this] { listapresenze(s_); });
    connect(cmdstampa, &QPushButton::clicked, this, [this] { printList(s_); });
    connect(cmdexit, &QPushButton::clicked, this, [this] { exitStoring(); });

    statusBar()->setObjectName(QStringLiteral("statusbar"));
    cmbcod->setFocus(Qt::OtherFocusReason);
}

QAction* Form1::addItem(QMenu* menu, const QString& name, const QString& caption, std::function<void()> fn)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [fn = std::move(fn)] { fn(); });
    return a;
}

void Form1::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* corso = bar->addMenu(QStringLiteral("Corso"));
    corso->setObjectName(QStringLiteral("mncorso"));
    addItem(corso, QStringLiteral("mncorsoagg"), QStringLiteral("Aggiornamento"), [this] { s_.showWindow(&s_.form2()); });
    addItem(corso, QStringLiteral("mncorsov"), QStringLiteral("Visualizza"), [this] { courseList(s_); });

    QMenu* assoc = bar->addMenu(QStringLiteral("Associazioni"));
    assoc->setObjectName(QStringLiteral("mnass"));
    addItem(assoc, QStringLiteral("mnassagg"), QStringLiteral("Aggiornamento"), [this] {
        s_.state.modoassociazioni = QStringLiteral("1");
        s_.showWindow(&s_.form3());
    });
    addItem(assoc, QStringLiteral("mnassv"), QStringLiteral("Visualizza"), [this] { associationList(s_); });

    QMenu* part = bar->addMenu(QStringLiteral("Partecipanti"));
    part->setObjectName(QStringLiteral("mnpart"));
    addItem(part, QStringLiteral("mnpartagg"), QStringLiteral("Aggiornamento"), [this] {
        s_.state.modopartecipanti = QStringLiteral("1");
        Form4& f = s_.form4();
        f.hideCode();
        s_.showWindow(&f);
    });
    addItem(part, QStringLiteral("mniscr"), QStringLiteral("Iscrizione"), [this] { s_.showWindow(&s_.form11()); });
    addItem(part, QStringLiteral("mnvisiscr"), QStringLiteral("Visualizza iscritti"), [this] {
        s_.pointer.hourglass();
        List1->clear();
        listaiscritti(s_);
        s_.pointer.normal();
    });
    addItem(part, QStringLiteral("mnstat1"), QStringLiteral("Statistica Excel"), [this] { statistica(s_); });

    QMenu* etic = bar->addMenu(QStringLiteral("Etichette"));
    etic->setObjectName(QStringLiteral("mnetic"));
    addItem(etic, QStringLiteral("mnstetic"), QStringLiteral("Stampa etichette corsi"), [this] { s_.showWindow(&s_.form7()); });
    QMenu* ind = etic->addMenu(QStringLiteral("Stampa etichette indirizzi"));
    ind->setObjectName(QStringLiteral("mnstetind"));
    addItem(ind, QStringLiteral("mnstetinas"), QStringLiteral("Stampa etichette indirizzi per associazioni"), [this] {
        s_.state.modoindirizzi = QStringLiteral("A");
        s_.showWindow(&s_.form8());
    });
    addItem(ind, QStringLiteral("mnstetinvol"), QStringLiteral("Stampa etichette indirizzi per volontari"), [this] {
        s_.state.modoindirizzi = QStringLiteral("V");
        s_.state.elencovolontari = QStringLiteral("0");
        s_.showWindow(&s_.form8());
    });
    addItem(etic, QStringLiteral("mnsetind"), QStringLiteral("Setup indirizzi"), [this] { s_.showWindow(&s_.form9()); });

    QMenu* att = bar->addMenu(QStringLiteral("Attestati"));
    att->setObjectName(QStringLiteral("mnatt"));
    addItem(att, QStringLiteral("mnattsvol"), QStringLiteral("Stampa attestati partecipanti"), [this] { s_.showWindow(&s_.form6()); });

    // Two items of the menu bar itself.
    QAction* reset = bar->addAction(QStringLiteral("Azzeramento Archivi"));
    reset->setObjectName(QStringLiteral("mnazzera"));
    connect(reset, &QAction::triggered, this, [this] { archiveReset(s_); });
    QAction* help = bar->addAction(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("mnhelp"));
    connect(help, &QAction::triggered, this, [this] { s_.helpWindow().openHelp(); });
}

void Form1::load()
{
    s_.pointer.hourglass();
    const SideFileNames names = sideFileNames(s_.workingFolder());
    s_.state.fileattestati = names.fileattestati;
    s_.state.fileetichette = names.fileetichette;
    s_.state.filenumass = names.filenumass;
    Cursor& d5 = s_.Data5();
    d5.refresh();
    if (!d5.bof())
        d5.moveFirst();
    cmbcorso->setText(d5.field(QStringLiteral("CORSO")));
    datain->setText(d5.field(QStringLiteral("DATAIN")));
    dataatt->setText(d5.field(QStringLiteral("DATAATT")));
    s_.state.posalt = 2850;
    s_.state.poslat = 6100;
}

void Form1::activate()
{
    caricapartecipanti(s_);
    caricaassociazioni(s_);
    caricacorsi(s_);
    Cursor& d1 = s_.Data1();
    d1.refresh();
    scanFor(d1, QStringLiteral("CORSO"), cmbcorso->text());
    if (!datain->text().isEmpty() && !cmbcorso->text().isEmpty() && !dataatt->text().isEmpty())
        listapresenze(s_);
    s_.pointer.normal();
}

void Form1::exitStoring()
{
    Cursor& d5 = s_.Data5();
    d5.refresh();
    if (!d5.bof()) {
        d5.moveFirst();
        d5.edit();
    } else {
        d5.addNew(); // the one row went missing: make it again rather than lose the data
    }
    d5.setField(QStringLiteral("CORSO"), cmbcorso->text());
    d5.setField(QStringLiteral("DATAIN"), datain->text());
    d5.setField(QStringLiteral("DATAATT"), dataatt->text());
    d5.update();
    d5.refresh();
    s_.pointer.normal();
    s_.endProgram();
}

void Form1::showStatus(const QString& text)
{
    statusBar()->showMessage(text);
}

void Form1::closeEvent(QCloseEvent* event)
{
    event->accept();
    s_.endProgram();
}

} // namespace quendra
