/*
 * Runs the main window of an attendance desk. The constructor sets up the badge reader, lays out
 * the controls in proportional rows, builds the menus and last restores the course, start date and
 * day of the previous use. Control events are wired to free functions such as registration and
 * listapresenze, which are handed the Session; the window's accessors let other code read and fill
 * its boxes. Coming back to the window runs activate, which refills the pickers and the roster.
 * The window also owns the changes that can be undone, and its undo button is enabled or disabled
 * together with them.
 */
#include "desk/form1.h"

#include "desk/banner.h"
#include "desk/fillers.h"
#include "desk/follower.h"
#include "desk/form12.h"
#include "desk/lookup.h"
#include "desk/pendingreadings.h"
#include "desk/queue.h"
#include "desk/registration.h"
#include "desk/roster.h"
#include "desk/session.h"
#include "desk/undo.h"
#include "enrollment/form11.h"
#include "housekeeping/archivereset.h"
#include "housekeeping/helpwindow.h"
#include "masters/form2.h"
#include "masters/form3.h"
#include "masters/form4.h"
#include "platform/fixedpitchrows.h"
#include "platform/formcombo.h"
#include "platform/formwidgets.h"
#include "platform/readerkeys.h"
#include "printing/form6.h"
#include "printing/form7.h"
#include "printing/form8.h"
#include "printing/form9.h"
#include "printing/form13.h"
#include "desk/lists.h"
#include "records/codes.h"
#include "records/datecheck.h"
#include "records/fields.h"
#include "records/records.h"
#include "records/scan.h"
#include "records/sidefiles.h"
#include "statistics/statistica.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QTimer>
#include <QDate>
#include <QKeyEvent>
#include <QShortcut>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quendra {

namespace {

// Twips of the design to pixels of this screen.
int px(QWidget* w, int twips)
{
    // A twip is 1/1440 of an inch, so the widget's dots per inch scale it: 495 twips at 96 dpi
    // give 495 * 96 / 1440 = 33 pixels. The multiplication comes first because the division is
    // between integers; 495 / 1440 alone would be 0.
    return twips * w->logicalDpiX() / 1440;
}

QFont sansSerif(double points, bool bold = false)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    // The floating-point setter is needed because the captions use 9.75 points, which an integer
    // size cannot hold.
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// One row of the design, left to right: each item takes the share of the row's width
// its design width has, so that the row keeps its proportions at any window width.
struct Share {
    QWidget* widget = nullptr; // nullptr: the gap of the design between two controls
    // The widget is tested before the layout, so an item should fill one of the two at most; with
    // neither it is a gap.
    QLayout* layout = nullptr;
    int twips = 0;
};

// The twips are stretch factors, not widths: Qt divides the room by their ratio as far as the
// minimum widths allow. With 120, 11655 and 105 in a row 1188 pixels wide, the middle item gets
// about 1165. The row has no parent yet, so the caller must add it to a layout, as buildControls
// does.
QHBoxLayout* designRow(std::initializer_list<Share> items)
{
    auto* row = new QHBoxLayout;
    // The gaps are items of their own, so the style's default spacing must not come on top of
    // them.
    row->setSpacing(0);
    for (const Share& i : items) {
        if (i.widget)
            row->addWidget(i.widget, i.twips);
        else if (i.layout)
            row->addLayout(i.layout, i.twips);
        else
            row->addStretch(i.twips);
    }
    return row;
}

// A caption centred above its box.
QVBoxLayout* captioned(QLabel* label, QWidget* box)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(label);
    column->addWidget(box);
    return column;
}

// Enough width for sample in the box's font, with the frame around it.
void fitText(QWidget* box, const QString& sample)
{
    // Measures with the font the box has at this moment, so the font must be set before the call,
    // as textBox does.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(sample) + 2 * box->fontMetrics().averageCharWidth() + 8);
}

const QString kDateSample = QStringLiteral("00/00/0000");
const QString kCountSample = QStringLiteral("0000");

// A caption above its box, in the design's bold, that names the box to a screen reader.
QLabel* caption(QWidget* parent, const QString& name, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(sansSerif(9.75, true));
    label->setAlignment(Qt::AlignCenter);
    label->setBuddy(buddy);
    // The accessible name goes on the box and not on the label, because the box is what takes the
    // focus.
    buddy->setAccessibleName(text);
    return label;
}

QLineEdit* textBox(QWidget* parent, const QString& name, const QString& tip, const QString& sample)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setFont(sansSerif(12));
    box->setTextMargins(0, 0, 0, 0);
    fitText(box, sample);
    return box;
}

FormCombo* deskCombo(QWidget* parent, const QString& name, const QString& tip)
{
    auto* box = new FormCombo(name, parent);
    box->setToolTip(tip);
    // The longest name in the list must not widen the window.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the size policy above, the width follows this number of characters and not the entries;
    // buildCodeRow lowers it to 7 for the code box.
    box->setMinimumContentsLength(8);
    return box;
}

QPushButton* deskButton(QWidget* parent, const QString& name, const QString& text, const QString& tip)
{
    QPushButton* b = formButton(parent, name, text, tip);
    b->setMinimumHeight(px(b, 495));
    return b;
}

// In the code box Ctrl+Z undoes the last reading instead of the box's typing: the box
// keeps the key (its line edit would take it before any shortcut) and hands it over.
class ReadingUndoKey : public QObject {
public:
    // The box becomes the parent, so Qt deletes the filter together with it.
    ReadingUndoKey(QWidget* box, std::function<void()> undo) : QObject(box), undo_(std::move(undo)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt first asks with ShortcutOverride whether the focused widget wants the key, and sends
        // KeyPress afterwards. Accepting the first keeps the window's own Ctrl+Z shortcut from
        // firing; the undo runs on the second alone, so one press is not counted twice.
        const bool override = event->type() == QEvent::ShortcutOverride;
        if (!override && event->type() != QEvent::KeyPress)
            return false;
        // Both event types that get this far are delivered as QKeyEvent, which makes the static
        // cast valid.
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo))
            return false;
        event->accept();
        if (!override)
            undo_();
        // Returning true keeps the event from the line edit, whose own undo would otherwise change
        // the typed text.
        return true;
    }

private:
    std::function<void()> undo_;
};

// The code box comes back from a menu, a box or another window with its whole text
// selected, so that the next badge replaces it; a click places the cursor as usual.
class WholeCodeSelected : public QObject {
public:
    explicit WholeCodeSelected(QLineEdit* edit) : QObject(edit), edit_(edit) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The selection waits for the next turn of the event loop, after the box has finished its
        // own handling of the focus. The line edit is the timer's context, so the call is dropped
        // if the box is destroyed meanwhile.
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
            QTimer::singleShot(0, edit_, [edit = edit_] {
                // The focus may have moved on before the timer runs; the text is then left as it
                // is.
                if (edit->hasFocus())
                    edit->selectAll();
            });
        // The event is just observed: the line edit must still receive it.
        return false;
    }

private:
    QLineEdit* edit_;
};

} // namespace

// The order of the steps matters: pending_ exists before the reader that hands bursts to it, the
// controls are built before anything writes to them, and load comes last because it fills the
// boxes and may write to the banner. The Session is kept by reference and must outlive the window.
Form1::Form1(Session& session) : QMainWindow(nullptr), s_(session)
{
    // Where the windows' design font is missing, its metric stand-in keeps a full date
    // inside the boxes drawn for it.
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    setHelpSection(this, QStringLiteral("Finestra principale (Gestione corsi)"));
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Gestione corsi"));
    pending_ = new PendingReadings(session);
    pending_->setParent(this);
    // Every burst of the barcode reader is a reading here, whatever has the keyboard.
    auto* reader = new ReaderKeys;
    reader->readingLength = kCodeLength;
    reader->setParent(this);
    reader->active = [this] { return isVisible(); };
    reader->onBurst = [this](const ReaderBurst& burst, QWidget* focus) { return pending_->takeBurst(burst, focus); };
    buildControls();
    buildMenus();
    s_.activation.watch(this, [this] { activate(); });
    // Another window closed: the keyboard comes back to the code box, also where no
    // window manager gives it to the main window.
    s_.activation.afterHiding = [this](QWidget* hidden) {
        // The main window's own hiding is no reason to take the focus back.
        if (hidden == this)
            return;
        // Runs on the next turn of the event loop, once the hiding in progress has been dealt
        // with; with this as context, the call is dropped if the main window is gone.
        QTimer::singleShot(0, this, [this] {
            // A modal box or another visible window keeps the keyboard. Popups and tooltips do not
            // count as such: Qt::Popup and Qt::ToolTip both include the Qt::Window bit, which the
            // mask below takes out, since with it left in every top-level window would pass for a
            // popup and be ignored.
            if (QApplication::activeModalWidget() || !isVisible())
                return;
            // Only when no other window of the program is left open.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != this && w->isVisible() && !(w->windowFlags() & (Qt::Popup | Qt::ToolTip) & ~Qt::Window))
                    return;
            QWidget* active = QApplication::activeWindow();
            // An active, visible window is not activated again; it just gets the focus moved to
            // the code box.
            if (!active || !active->isVisible()) {
                activateWindow();
                QApplication::setActiveWindow(this);
            }
            focusCodeBox(s_);
        });
    };
    follower_ = new RosterFollower(s_, this);
    load();
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    // The controls of the rows are created as children of this widget, so Qt deletes them with it
    // and the member pointers merely refer to them.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Form1Controls"));
    setCentralWidget(central);

    // The design's rows, top to bottom, with the gaps between them in twips; the boxes keep
    // their natural height and the roster takes every height left.
    QHBoxLayout* codeRow = buildCodeRow(central);
    QHBoxLayout* personRow = buildPersonRow(central);
    QHBoxLayout* courseRow = buildCourseRow(central);
    QHBoxLayout* bannerRow = buildBannerRow(central);
    QHBoxLayout* listRow = buildListRow(central);
    QHBoxLayout* buttonRow = buildButtonRow(central);
    auto* form = new QVBoxLayout(central);
    form->setObjectName(QStringLiteral("Form1Layout"));
    // The vertical gaps are fixed pixels, unlike the horizontal ones, which stretch: 120 twips are
    // 8 pixels at 96 dpi.
    form->setContentsMargins(0, px(central, 120), 0, px(central, 90));
    form->setSpacing(0);
    form->addLayout(codeRow);
    form->addSpacing(px(central, 225));
    form->addLayout(personRow);
    form->addSpacing(px(central, 45));
    form->addLayout(courseRow);
    form->addSpacing(px(central, 180));
    form->addLayout(bannerRow);
    form->addSpacing(px(central, 120));
    form->addLayout(listRow, 1);
    form->addSpacing(px(central, 180));
    form->addLayout(buttonRow);

    // The design's size where the screen has room for it; the layout's minimum otherwise.
    QSize design(px(this, 11880), px(this, 8310));
    // At 96 dpi the design is 792 by 554 pixels. boundedTo takes the smaller value in each
    // direction, so with 1024 by 540 pixels available the size asked for is 792 by 540.
    if (const QScreen* screen = this->screen())
        design = design.boundedTo(screen->availableGeometry().size());
    resize(design);

    // Tab order follows the desk's work: course, dates, then the code box ready for the
    // first badge; then the buttons, the pickers, the counters and the list.
    const QList<QWidget*> order{cmbcorso, datain,   dataatt,  cmbcod, cmdregistra, cmdann, cmbass,
                                cmbnome,  textiscr, textpres, List1,  cmdstampa,   cmdexit};
    // Each call links two neighbours, which makes 12 calls for the 13 widgets; testing i + 1 keeps
    // the second index inside the list.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    // The connections use the member pointers, which are nullptr until their rows are built, so
    // this has to follow the build calls.
    connectControls();
    buildStatusBar();
    cmbcod->setFocus(Qt::OtherFocusReason);
}

// The rows' widths are the design's in twips, 11880 to the whole window.
QHBoxLayout* Form1::buildCodeRow(QWidget* central)
{
    cmbcod = deskCombo(central, QStringLiteral("cmbcod"),
                       QStringLiteral("Digitare il codice partecipante o leggerlo con lettore di codice a barre."));
    cmbcod->setFont(sansSerif(12));
    cmbcod->setMinimumContentsLength(7);
    QLabel* label1 = caption(central, QStringLiteral("Label1"), QStringLiteral("Codice Partecipante:"), cmbcod);
    cmdregistra = deskButton(central, QStringLiteral("cmdregistra"), QStringLiteral("Registra"),
                             QStringLiteral("Premi per registrare la presenza."));
    cmdann = deskButton(central, QStringLiteral("cmdann"), QStringLiteral("Annulla"),
                        QStringLiteral("Premi per annullare la presenza"));
    dataatt = textBox(central, QStringLiteral("dataatt"), QStringLiteral("Data del giorno nel formato GG/MM/AAAA."),
                      kDateSample);
    QLabel* label7 = caption(central, QStringLiteral("Label7"), QStringLiteral("Data"), dataatt);

    // The shares add up to 11880, as in the other rows. Widening one control without taking the
    // same amount from a gap changes the ratio for all of them and shifts this row against the
    // others.
    auto* row = designRow({{nullptr, nullptr, 240},
                           {label1, nullptr, 2535},
                           {nullptr, nullptr, 105},
                           {cmbcod, nullptr, 1455},
                           {nullptr, nullptr, 345},
                           {cmdregistra, nullptr, 1215},
                           {nullptr, nullptr, 225},
                           {cmdann, nullptr, 1215},
                           {nullptr, nullptr, 465},
                           {nullptr, captioned(label7, dataatt), 1335},
                           {nullptr, nullptr, 2745}});
    // The code, its caption and the two buttons on the line of the day's date box; the
    // caption keeps to its box however wide the row grows.
    label1->setMinimumHeight(dataatt->sizeHint().height());
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // setAlignment looks the widget up in the row, so it works only after designRow has added it.
    // The date box stands in a column under its caption; bottom alignment brings the other four
    // level with the box instead of with the middle of that column.
    for (QWidget* w : std::initializer_list<QWidget*>{label1, cmbcod, cmdregistra, cmdann})
        row->setAlignment(w, Qt::AlignBottom);
    // The proportional gaps can shrink to nothing in a narrow window; this spacing still keeps the
    // controls apart, by 6 pixels at 96 dpi.
    row->setSpacing(px(central, 90));
    return row;
}

QHBoxLayout* Form1::buildPersonRow(QWidget* central)
{
    cmbass =
        deskCombo(central, QStringLiteral("cmbass"), QStringLiteral("Associazione di appartenenza del partecipante."));
    QLabel* label4 = caption(central, QStringLiteral("Label4"), QStringLiteral("Associazione"), cmbass);
    cmbnome = deskCombo(central, QStringLiteral("cmbnome"),
                        QStringLiteral("Scegliere il partecipante di cui registrare la presenza."));
    QLabel* label5 = caption(central, QStringLiteral("Label5"), QStringLiteral("Cognome Nome"), cmbnome);

    auto* row = designRow({{nullptr, nullptr, 360},
                           {nullptr, captioned(label4, cmbass), 5415},
                           {nullptr, nullptr, 585},
                           {nullptr, captioned(label5, cmbnome), 5175},
                           {nullptr, nullptr, 345}});
    row->setSpacing(px(central, 90));
    return row;
}

QHBoxLayout* Form1::buildCourseRow(QWidget* central)
{
    cmbcorso = deskCombo(central, QStringLiteral("cmbcorso"), QStringLiteral("Corso."));
    QLabel* label6 = caption(central, QStringLiteral("Label6"), QStringLiteral("Corso"), cmbcorso);
    datain = textBox(central, QStringLiteral("datain"), QStringLiteral("Data inizio del corso."), kDateSample);
    QLabel* label8 = caption(central, QStringLiteral("Label8"), QStringLiteral("Data inizio"), datain);
    textiscr =
        textBox(central, QStringLiteral("textiscr"), QStringLiteral("Numero degli iscritti al corso."), kCountSample);
    QLabel* label3 = caption(central, QStringLiteral("Label3"), QStringLiteral("Iscritti"), textiscr);
    textpres =
        textBox(central, QStringLiteral("textpres"), QStringLiteral("Numero dei presenti nel giorno."), kCountSample);
    QLabel* label2 = caption(central, QStringLiteral("Label2"), QStringLiteral("Presenti"), textpres);

    auto* row = designRow({{nullptr, nullptr, 360},
                           {nullptr, captioned(label6, cmbcorso), 6855},
                           {nullptr, nullptr, 105},
                           {nullptr, captioned(label8, datain), 1335},
                           {nullptr, nullptr, 585},
                           {nullptr, captioned(label3, textiscr), 975},
                           {nullptr, nullptr, 345},
                           {nullptr, captioned(label2, textpres), 1095},
                           {nullptr, nullptr, 225}});
    row->setSpacing(px(central, 90));
    return row;
}

// Across the window, under the boxes, where the operator looks after each badge.
QHBoxLayout* Form1::buildBannerRow(QWidget* central)
{
    lblesito = new Banner(central);
    // One and a half text heights, for example 16 * 3 / 2 = 24 pixels, so the row keeps at least
    // this height while the banner is blank.
    lblesito->setMinimumHeight(lblesito->fontMetrics().height() * 3 / 2);
    cmdannultima =
        deskButton(central, QStringLiteral("cmdannultima"), QStringLiteral("Annulla ultima lettura"),
                   QStringLiteral("Premere (o Ctrl+Z) per annullare l'ultima lettura registrata o annullata."));
    // changes_ starts empty; rememberChange enables the button with the first entry.
    cmdannultima->setEnabled(false);
    return designRow({{nullptr, nullptr, 120},
                      {lblesito, nullptr, 9500},
                      {nullptr, nullptr, 105},
                      {cmdannultima, nullptr, 2050},
                      {nullptr, nullptr, 105}});
}

QHBoxLayout* Form1::buildListRow(QWidget* central)
{
    List1 = new FixedPitchList(central);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(fixedPitchFont());
    useFixedPitchRows(List1);
    List1->setAccessibleName(QStringLiteral("Elenco"));
    // The list is the row that gives way when the window gets lower, so a floor of four text
    // heights keeps some rows in view.
    List1->setMinimumHeight(4 * List1->fontMetrics().height());
    // Hidden: the participant code of each List1 row, at the same position.
    List2 = new QListWidget(central);
    // Code that adds or removes rows must keep both lists in step, or the codes no longer match
    // the rows beside them.
    List2->setObjectName(QStringLiteral("List2"));
    List2->hide();
    return designRow({{nullptr, nullptr, 120}, {List1, nullptr, 11655}, {nullptr, nullptr, 105}});
}

QHBoxLayout* Form1::buildButtonRow(QWidget* central)
{
    cmdstampa = deskButton(central, QStringLiteral("cmdstampa"), QStringLiteral("Stampa"),
                           QStringLiteral("Premere per stampare la lista."));
    cmdexit = deskButton(central, QStringLiteral("cmdexit"), QStringLiteral("Esci"),
                         QStringLiteral("Premere per chiudere l'applicazione."));
    // The first gap takes 8760 of the 11880 shares, about 74 percent, and so pushes both buttons
    // to the right.
    auto* row = designRow({{nullptr, nullptr, 8760},
                           {cmdstampa, nullptr, 1095},
                           {nullptr, nullptr, 345},
                           {cmdexit, nullptr, 1095},
                           {nullptr, nullptr, 585}});
    row->setSpacing(px(central, 90));
    return row;
}

// What each control does: the desk's procedures behind the events.
void Form1::connectControls()
{
    // Four signals of the code box lead to four different procedures. Picking an entry and leaving
    // the box look the code up by separate functions, so a change in one does not reach the other.
    connect(cmbcod, &FormCombo::changed, this, [this] { codeChanged(s_); });
    connect(cmbcod, &FormCombo::clicked, this, [this] { codeLookup(s_); });
    connect(cmbcod, &FormCombo::lostFocus, this, [this] { codeLookupThroughFilters(s_); });
    connect(cmbcod, &FormCombo::returnPressed, this, [this] { codeReturnPressed(s_); });
    installBadgeReaderKeys(cmbcod);
    connect(cmbass, &FormCombo::clicked, this, [this] { associationPicked(s_); });
    connect(cmbnome, &FormCombo::clicked, this, [this] { namePicked(s_); });
    // A mouse click delivers the item, so its row number is looked up first; the keyboard path
    // below delivers the row itself. Both end in listRowClicked.
    connect(List1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { listRowClicked(s_, List1->row(item)); });
    onRowChosenByKey(List1, [this](int row) { listRowClicked(s_, row); });
    connect(cmdregistra, &QPushButton::clicked, this, [this] { registration(s_); });
    connect(cmdann, &QPushButton::clicked, this, [this] { cancellation(s_); });
    connect(cmdannultima, &QPushButton::clicked, this, [this] { undoLastReading(s_); });
    // Ctrl+Z undoes the last reading from the window's buttons and lists too.
    auto* undo = new QShortcut(QKeySequence::Undo, this, [this] { undoLastReading(s_); });
    undo->setObjectName(QStringLiteral("tastoannultima"));
    // Works while this window is the active one. With the focus in the code box, ReadingUndoKey
    // claims the key first and this shortcut stays silent.
    undo->setContext(Qt::WindowShortcut);
    // The combo and the line edit inside it are separate objects that can receive the key, so each
    // gets a filter of its own.
    for (QWidget* w : std::initializer_list<QWidget*>{cmbcod, cmbcod->lineEdit()})
        w->installEventFilter(new ReadingUndoKey(w, [this] { undoLastReading(s_); }));
    cmbcod->lineEdit()->installEventFilter(new WholeCodeSelected(cmbcod->lineEdit()));
    connect(cmbcorso, &FormCombo::clicked, this, [this] { coursePicked(s_); });
    onLostFocus(dataatt, [this] {
        // The box is rewritten without its surrounding blanks before the roster is rebuilt and the
        // day checked. Leaving the box with the date untouched does not confirm a day marked at
        // start, because setText with the same text emits no textChanged.
        dataatt->setText(dayDate());
        listapresenze(s_);
        checkCourseDay(s_);
    });
    connect(cmbcorso, &FormCombo::lostFocus, this, [this] { checkCourseDay(s_); });
    // textChanged also fires for changes made by the program, so setDeskChoice clears the start
    // warning too when it brings a different day.
    connect(dataatt, &QLineEdit::textChanged, this, [this] { confirmDay(); });
    connect(dataatt, &QLineEdit::returnPressed, this, [this] {
        // Return on an unchanged date raises no textChanged, so the confirmation has to be made
        // here.
        confirmDay();
        // The day's date confirmed: the next badge goes into the code box (leaving the
        // date box rebuilds the roster).
        focusCodeBox(s_);
    });
    connect(cmdstampa, &QPushButton::clicked, this, [this] { printList(s_); });
    connect(cmdexit, &QPushButton::clicked, this, [this] { exitStoring(); });
}

void Form1::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("statusbar"));
    // Which archive this desk works on: its folder's files, or the office's server.
    const QString server = s_.store().driver().location();
    // A driver with a location is shown as a server; with an empty one the archive's own
    // description is used.
    auto* archive =
        new QLabel(QStringLiteral("Archivio: ")
                       + (server.isEmpty() ? s_.archive().description() : QStringLiteral("server ") + server),
                   statusBar());
    archive->setObjectName(QStringLiteral("lblarchivio"));
    statusBar()->addPermanentWidget(archive);
    lblsolalettura = new QLabel(statusBar());
    lblsolalettura->setObjectName(QStringLiteral("lblsolalettura"));
    // showArchiveState brings the label up while the archive cannot be written, and reads this
    // hidden flag to know whether a notice stands.
    lblsolalettura->hide();
    statusBar()->addPermanentWidget(lblsolalettura);
}

QAction* Form1::addItem(QMenu* menu, const QString& name, const QString& caption, std::function<void()> fn)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    // fn is moved into the connection and lives as long as it does; the lambda drops the checked
    // flag that triggered carries.
    connect(a, &QAction::triggered, this, [fn = std::move(fn)] { fn(); });
    return a;
}

// Every caption carries a mnemonic (Alt + the underlined letter), unique in its menu.
void Form1::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menubar"));
    QMenu* corso = bar->addMenu(QStringLiteral("&Corso"));
    corso->setObjectName(QStringLiteral("mncorso"));
    addItem(corso, QStringLiteral("mncorsoagg"), QStringLiteral("&Aggiornamento"),
            [this] { s_.showWindow(&s_.form2()); });
    addItem(corso, QStringLiteral("mncorsov"), QStringLiteral("&Visualizza"), [this] { courseList(s_); });

    QMenu* assoc = bar->addMenu(QStringLiteral("&Associazioni"));
    assoc->setObjectName(QStringLiteral("mnass"));
    addItem(assoc, QStringLiteral("mnassagg"), QStringLiteral("&Aggiornamento"), [this] {
        // Here and in the items below, the opening mode goes into the shared state before
        // showWindow, so that the window finds it when it opens; in the reverse order it could
        // open with the mode of an earlier use.
        s_.state.modoassociazioni = AssociationsOpening::FromMenu;
        s_.showWindow(&s_.form3());
    });
    addItem(assoc, QStringLiteral("mnassv"), QStringLiteral("&Visualizza"), [this] { associationList(s_); });

    QMenu* part = bar->addMenu(QStringLiteral("&Partecipanti"));
    part->setObjectName(QStringLiteral("mnpart"));
    addItem(part, QStringLiteral("mnpartagg"), QStringLiteral("&Aggiornamento"), [this] {
        s_.state.modopartecipanti = true;
        Form4& f = s_.form4();
        f.hideCode();
        s_.showWindow(&f);
    });
    addItem(part, QStringLiteral("mniscr"), QStringLiteral("&Iscrizione"), [this] { s_.showWindow(&s_.form11()); });
    addItem(part, QStringLiteral("mnvisiscr"), QStringLiteral("&Visualizza iscritti"), [this] {
        // The pointer is set back by hand at the end, so an early return added between these calls
        // would leave the hourglass on.
        s_.pointer.hourglass();
        List1->clear();
        listaiscritti(s_);
        s_.pointer.normal();
    });
    addItem(part, QStringLiteral("mnstat1"), QStringLiteral("&Statistica Excel"),
            [this] { statistica(s_, s_, deskChoice()); });
    addItem(part, QStringLiteral("mngiornale"), QStringLiteral("&Giornale letture"),
            [this] { s_.showWindow(&s_.form12()); });

    QMenu* etic = bar->addMenu(QStringLiteral("&Etichette"));
    etic->setObjectName(QStringLiteral("mnetic"));
    addItem(etic, QStringLiteral("mnstetic"), QStringLiteral("Stampa etichette &corsi"),
            [this] { s_.showWindow(&s_.form7()); });
    QMenu* ind = etic->addMenu(QStringLiteral("Stampa etichette &indirizzi"));
    ind->setObjectName(QStringLiteral("mnstetind"));
    addItem(ind, QStringLiteral("mnstetinas"), QStringLiteral("Stampa etichette indirizzi per &associazioni"), [this] {
        // The two address items share one window, and modoindirizzi tells them apart. The
        // volunteers' item also sets elencovolontari to false, so that a value from an earlier use
        // does not carry over.
        s_.state.modoindirizzi = AddressMode::Associations;
        s_.showWindow(&s_.form8());
    });
    addItem(ind, QStringLiteral("mnstetinvol"), QStringLiteral("Stampa etichette indirizzi per &volontari"), [this] {
        s_.state.modoindirizzi = AddressMode::Volunteers;
        s_.state.elencovolontari = false;
        s_.showWindow(&s_.form8());
    });
    addItem(etic, QStringLiteral("mnsetind"), QStringLiteral("&Setup indirizzi"),
            [this] { s_.showWindow(&s_.form9()); });

    QMenu* att = bar->addMenu(QStringLiteral("A&ttestati"));
    att->setObjectName(QStringLiteral("mnatt"));
    addItem(att, QStringLiteral("mnattsvol"), QStringLiteral("&Stampa attestati partecipanti"),
            [this] { s_.showWindow(&s_.form6()); });

    // Two items of the menu bar itself, around the settings.
    QAction* reset = bar->addAction(QStringLiteral("A&zzeramento Archivi"));
    // This action sits on the bar itself and fires without opening a menu; addItem does not fit
    // because it needs a QMenu.
    reset->setObjectName(QStringLiteral("mnazzera"));
    connect(reset, &QAction::triggered, this, [this] { archiveReset(s_, s_, *this); });
    QMenu* settings = bar->addMenu(QStringLiteral("&Impostazioni"));
    settings->setObjectName(QStringLiteral("mnimpostazioni"));
    addItem(settings, QStringLiteral("mnstampanti"), QStringLiteral("&Stampanti"),
            [this] { s_.showWindow(&s_.form13()); });
    QAction* sounds = settings->addAction(QStringLiteral("S&uoni"));
    sounds->setObjectName(QStringLiteral("mnsuoni"));
    sounds->setCheckable(true);
    // Set before the connection is made, so that showing the stored choice does not write it back
    // through setSoundsOn.
    sounds->setChecked(s_.soundsOn());
    connect(sounds, &QAction::toggled, this, [this](bool on) { s_.setSoundsOn(on); });
    QAction* help = bar->addAction(QStringLiteral("&?"));
    help->setObjectName(QStringLiteral("mnhelp"));
    connect(help, &QAction::triggered, this, [this] { s_.helpWindow().openHelp(); });
    // F1, from every window of the program, opens the section of the window in front.
    auto* f1 = new QAction(this);
    f1->setObjectName(QStringLiteral("tastoguida"));
    f1->setShortcut(QKeySequence::HelpContents);
    f1->setShortcutContext(Qt::ApplicationShortcut);
    // An action that is in no menu must be added to a widget for its shortcut to work; the
    // application-wide context then lets F1 reach it from the program's other windows.
    addAction(f1);
    connect(f1, &QAction::triggered, this, [this] {
        // No window may be active when the key arrives; the main window's section is then the
        // default.
        QWidget* front = QApplication::activeWindow();
        s_.helpWindow().openSection(helpSection(front ? front : this));
    });
}

void Form1::load()
{
    // The hourglass is not taken back in this method: activate sets the normal pointer at its end.
    s_.pointer.hourglass();
    const SideFileNames names = sideFileNames(s_.workingFolder());
    s_.state.fileattestati = names.fileattestati;
    s_.state.fileetichette = names.fileetichette;
    s_.state.filenumass = names.filenumass;
    Cursor& d5 = s_.Data5();
    d5.refresh();
    // bof right after the refresh means there is no row to move to, so moveFirst is skipped.
    if (!d5.bof())
        d5.moveFirst();
    const LastChoice last = readLastChoice(d5);
    cmbcorso->setText(last.course);
    datain->setText(last.start);
    dataatt->setText(trimmedDate(last.day));
    s_.state.posalt = 2850;
    s_.state.poslat = 6100;
    // Has to follow the setText calls: the check reads the date box, and a later change of that
    // box would call confirmDay and wipe the warning.
    warnOfAnotherDay();
}

QString Form1::today()
{
    // Day and month are padded to two digits. Other methods compare the result with dayDate as
    // text, so the pattern must stay the one in which the day is written.
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString Form1::otherDaySuffix() const
{
    const QString day = dayDate();
    // An empty day counts like today and adds nothing, so the dash appears only with a date after
    // it.
    return day.isEmpty() || day == today() ? QString() : QStringLiteral(" — ") + day;
}

// The desk reopens on the last day it was closed on: the next morning's first badges
// would go to yesterday without a sign.
void Form1::warnOfAnotherDay()
{
    const QString day = dayDate();
    if (day.isEmpty() || day == today())
        return;
    // startWarning_ is both message and flag: while it is not empty, dayToConfirm returns true and
    // the box counts as marked. Keeping the full text lets confirmDay recognise its own message in
    // the banner.
    startWarning_ = QStringLiteral("Attenzione: la data del giorno è %1, oggi è %2.").arg(day, today());
    lblesito->say(BannerKind::Warning, startWarning_);
    // Starting from the box's current palette leaves the colour roles not set here as they were.
    QPalette marked = dataatt->palette();
    marked.setColor(QPalette::Base, Banner::background(BannerKind::Warning));
    marked.setColor(QPalette::Text, Banner::foreground(BannerKind::Warning));
    dataatt->setPalette(marked);
    dataatt->setAccessibleDescription(startWarning_);
}

void Form1::confirmDay()
{
    if (startWarning_.isEmpty())
        return;
    // A default QPalette drops the box's own colours, and it inherits the usual ones again.
    dataatt->setPalette(QPalette());
    dataatt->setAccessibleDescription(QString());
    // The banner may already show a later message, which must stay; it is blanked only if the
    // warning is still there. startWarning_ is cleared after this comparison because the
    // comparison needs it.
    if (lblesito->text() == startWarning_)
        lblesito->blank();
    startWarning_.clear();
}

void Form1::activate()
{
    caricapartecipanti(s_);
    caricaassociazioni(s_);
    caricacorsi(s_);
    Cursor& d1 = s_.Data1();
    // The table is read again before the search for the chosen course, as another window may have
    // changed it in the meantime.
    d1.refresh();
    scanFor(d1, fields::CORSO, cmbcorso->text());
    // A roster belongs to a course, its start date and a day; with one of the three missing, none
    // is built here.
    if (!datain->text().isEmpty() && !cmbcorso->text().isEmpty() && !dayDate().isEmpty())
        listapresenze(s_);
    s_.pointer.normal();
    // Back from another window: ready for the next badge.
    focusCodeBox(s_);
}

void Form1::exitStoring()
{
    Cursor& d5 = s_.Data5();
    d5.refresh();
    // The existing row is edited in place, so the table does not grow with each exit.
    // writeLastChoice fills the row opened by edit or addNew, and update has to follow to store
    // it.
    if (!d5.bof()) {
        d5.moveFirst();
        d5.edit();
    } else {
        d5.addNew(); // the one row went missing: make it again rather than lose the data
    }
    writeLastChoice(d5, {cmbcorso->text(), datain->text(), dayDate()});
    d5.update();
    d5.refresh();
    s_.pointer.normal();
    // There may be no queue; where there is one, it has its say before the program ends.
    if (DeskQueue* queue = s_.deskQueue())
        queue->sayWhatStays();
    s_.endProgram();
}

void Form1::rememberChange(const PresenceChange& change)
{
    // New changes go to the end, where forgetLastChange removes them, so undoing works back from
    // the latest.
    changes_.push_back(change);
    cmdannultima->setEnabled(true);
}

void Form1::forgetLastChange()
{
    // Needs at least one change, since pop_back on an empty vector is undefined. Ctrl+Z does not
    // depend on the button's state, so a caller has to look at changes() first.
    changes_.pop_back();
    cmdannultima->setEnabled(!changes_.empty());
}

// The pointer leads into changes_ itself. rememberChange, forgetLastChange and forgetChange can
// move or remove entries, so it must not be kept across a call to one of them.
PresenceChange* Form1::queuedChange(const QString& id)
{
    for (PresenceChange& c : changes_)
        if (c.queued == id)
            return &c;
    return nullptr;
}

void Form1::forgetChange(const PresenceChange* change)
{
    // change must point into changes_, as a found queuedChange does, and must not be nullptr. Its
    // distance from data() is the index: the third entry gives 2, begin() + 2 is erased and the
    // later entries move up by one.
    changes_.erase(changes_.begin() + (change - changes_.data()));
    cmdannultima->setEnabled(!changes_.empty());
}

QString Form1::course() const
{
    return cmbcorso->text();
}

QString Form1::courseStart() const
{
    return datain->text();
}

void Form1::setCourseStart(const QString& start)
{
    datain->setText(start);
}

void Form1::setCourse(const QString& course, const QString& start)
{
    datain->setText(start);
    cmbcorso->setText(course);
}

QString Form1::dayDate() const
{
    return trimmedDate(dataatt->text());
}

QString Form1::dayText() const
{
    return dataatt->text();
}

QString Form1::code() const
{
    return cmbcod->text();
}

void Form1::setCode(const QString& code)
{
    cmbcod->setText(code);
}

QString Form1::association() const
{
    return cmbass->text();
}

void Form1::setAssociation(const QString& association)
{
    cmbass->setText(association);
}

QString Form1::volunteerName() const
{
    return cmbnome->text();
}

void Form1::setVolunteerName(const QString& name)
{
    cmbnome->setText(name);
}

void Form1::offerCourses(QStringList courses)
{
    // The text is saved before the list is emptied and written back afterwards, so the refill on
    // each activation keeps the chosen course.
    const QString kept = cmbcorso->text();
    cmbcorso->clearAll();
    cmbcorso->addEntries(std::move(courses));
    cmbcorso->setText(kept);
}

void Form1::offerAssociations(QStringList associations)
{
    // Unlike offerCourses, this does not save and restore the text of the box.
    cmbass->clearAll();
    cmbass->addEntries(std::move(associations));
}

void Form1::offerVolunteers(std::function<QStringList()> names, std::function<QStringList()> codes)
{
    // The boxes take the functions over and call them later, so whatever these capture must still
    // exist when a list is opened.
    cmbnome->setEntriesOnDemand(std::move(names));
    cmbcod->setEntriesOnDemand(std::move(codes));
}

void Form1::showCounts(const QString& enrolled, const QString& present)
{
    textiscr->setText(enrolled);
    textpres->setText(present);
}

void Form1::showArchiveState(bool writable)
{
    const QString text = QStringLiteral(
        "Archivio in sola lettura: la cartella di lavoro non si può scrivere e "
        "nessuna presenza può essere registrata.");
    if (writable) {
        // isHidden is asked and not isVisible, because a label in a window that is not on screen
        // is not visible either, although its notice still stands. With no notice up, a call with
        // true changes nothing.
        if (!lblsolalettura->isHidden()) {
            lblsolalettura->hide();
            // The banner is shared with the readings, so it is blanked only while it still shows
            // this very message.
            if (lblesito->text() == text)
                lblesito->blank();
        }
        return;
    }
    lblsolalettura->setText(text);
    lblsolalettura->show();
    // Each call with false puts the message back in the banner, over whatever was there.
    lblesito->say(BannerKind::Failure, text);
}

void Form1::showStatus(const QString& text)
{
    statusBar()->showMessage(text);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Closing the window does not itself write the three texts as exitStoring does. The queue is
    // passed over once the session has ended, while endProgram is called in either case.
    event->accept();
    if (DeskQueue* queue = s_.deskQueue(); queue && !s_.ended())
        queue->sayWhatStays();
    s_.endProgram();
}

DeskChoice Form1::deskChoice() const
{
    return {cmbcorso->text(), datain->text(), dayDate()};
}

void Form1::setDeskChoice(const DeskChoice& choice)
{
    cmbcorso->setText(choice.course);
    datain->setText(choice.start);
    dataatt->setText(choice.day);
}

void Form1::clearRoster()
{
    List1->clear();
    List2->clear(); // the codes behind List1's rows go with them
}

void Form1::clearUndo()
{
    // List and button change together, as in rememberChange and the two forget methods: an enabled
    // button has to mean that changes_ holds an entry.
    changes_.clear();
    cmdannultima->setEnabled(false);
}

} // namespace quendra
