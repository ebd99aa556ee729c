/*
 * Shows the journal of readings in a table, keeps it up to date while open and exports what is on
 * screen to a workbook. Activation, the filter box, a finished reading and the half-second timer
 * end in fill(), which reads the lines, rebuilds the rows and has fitColumns() share out the
 * width. The change stamp that fill() records lets the timer skip the reading when nothing moved.
 * The export takes its text from the table's cells, so the file matches the screen and not a later
 * state of the store.
 */
#include "desk/form12.h"

#include "desk/form1.h"
#include "desk/session.h"
#include "platform/formwidgets.h"
#include "records/journal.h"
#include "statistics/workbook.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace quendra {

namespace {

// The narrow columns first, the message last, where it has the room left and wraps.
const QStringList& headers()
{
    static const QStringList h{QStringLiteral("Ora"),          QStringLiteral("Codice"),
                               QStringLiteral("Data"),         QStringLiteral("Data inizio"),
                               QStringLiteral("Esito"),        QStringLiteral("Postazione"),
                               QStringLiteral("Cognome Nome"), QStringLiteral("Associazione"),
                               QStringLiteral("Corso"),        QStringLiteral("Messaggio")};
    return h;
}

// Columns that keep their whole width: times, codes and dates.
constexpr int kFixedColumns = 4;

// One text per caption, in the order of headers(): the table has as many columns as captions, so a
// field added or moved here must be added or moved there too.
QStringList cells(const JournalLine& l)
{
    return {l.time, l.code, l.day, l.start, l.outcome, l.host, l.name, l.assoc, l.course, l.text};
}

} // namespace

Form12::Form12(Session& session) : QWidget(nullptr), s_(session)
{
    setHelpSection(this, QStringLiteral("Giornale delle letture"));
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Giornale delle letture"));

    chkcorso = new QCheckBox(QStringLiteral("Solo il corso scelto"), this);
    chkcorso->setObjectName(QStringLiteral("chkcorso"));
    chkcorso->setToolTip(
        QStringLiteral("Mostra solo le letture del corso e della data di inizio della finestra principale."));
    // Checked before toggled is connected below, so building the window does not read the store.
    chkcorso->setChecked(true);

    List1 = new QTableWidget(0, int(headers().size()), this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Letture"));
    List1->setHorizontalHeaderLabels(headers());
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setSelectionBehavior(QAbstractItemView::SelectRows);
    List1->verticalHeader()->hide();
    List1->horizontalHeader()->setStretchLastSection(true);
    List1->setWordWrap(true);
    List1->setTextElideMode(Qt::ElideNone);
    List1->setMinimumSize(List1->fontMetrics().averageCharWidth() * 100, List1->fontMetrics().lineSpacing() * 16);
    // The columns are sized by hand, so the window has to learn of each resize of the table; see
    // eventFilter().
    List1->installEventFilter(this);
    // New readings, this desk's at once and the other desks' within a second.
    follow_ = new QTimer(this);
    follow_->setInterval(500);
    // Comparing stamps is enough on a quiet tick; the lines are read again when the stamp differs
    // from the one fill() kept.
    connect(follow_, &QTimer::timeout, this, [this] {
        if (s_.store().changeStamp(TableId::Letture) != stamp_)
            fill(false);
    });
    // A hidden window skips the work: it is filled again when it becomes active.
    connect(&s_.form1(), &Form1::readingFinished, this, [this] {
        if (isVisible())
            fill(false);
    });

    cmdesporta = formButton(this, QStringLiteral("cmdesporta"), QStringLiteral("Esporta"),
                            QStringLiteral("Premere per scrivere le letture mostrate in un foglio di calcolo."));
    cmdesci = formButton(this, QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                         QStringLiteral("Premere per uscire dal giornale delle letture."));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkcorso);
    bottom->addStretch();
    bottom->addWidget(cmdesporta);
    bottom->addWidget(cmdesci);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(bottom);

    connect(chkcorso, &QCheckBox::toggled, this, [this] { activate(); });
    connect(cmdesporta, &QPushButton::clicked, this, [this] { esporta(); });
    connect(cmdesci, &QPushButton::clicked, this, [this] { hide(); });
    s_.activation.watch(this, [this] { activate(); });
    // Opened wide (within the screen, see showWindow): a window sized by Qt alone takes
    // at most two thirds of the screen and cuts the columns.
    resize(sizeHint());
}

void Form12::activate()
{
    fill(true);
}

// Rebuilds the whole table, then puts back the current line and the scroll position, which
// emptying it loses.
void Form12::fill(bool busy)
{
    if (busy)
        s_.pointer.hourglass();
    // The line the operator stands on stays the current one.
    const int current = List1->currentRow();
    // A copy, because lines_ is replaced below; with no current row (-1) an empty line stands in
    // and is not searched for.
    const JournalLine kept = current >= 0 && current < lines_.size() ? lines_[current] : JournalLine{};
    const int scrolled = List1->verticalScrollBar()->value();
    const DeskChoice choice = s_.deskChoice();
    // Nobody asked for a following look: a failure then says nothing.
    std::optional<Store::Quiet> quiet;
    // Held in an optional so that it lasts until the function returns, covering both the stamp and
    // the lines.
    if (!busy)
        quiet.emplace(s_.store());
    // The stamp comes before the lines: a reading that lands between the two costs one more fill
    // at the next tick. In the other order it would count as already seen and stay out of the
    // table.
    stamp_ = s_.store().changeStamp(TableId::Letture);
    lines_ = chkcorso->isChecked() ? journalLines(s_.store().Letture, choice.course, choice.start)
                                   : journalLines(s_.store().Letture);
    List1->setRowCount(0);
    List1->setRowCount(int(lines_.size()));
    int again = -1;
    for (int r = 0; r < int(lines_.size()); ++r) {
        const QStringList row = cells(lines_[r]);
        for (int c = 0; c < int(row.size()); ++c)
            List1->setItem(r, c, new QTableWidgetItem(row[c]));
        // Row numbers shift as readings arrive, so the line is recognised by time, desk and code,
        // first match winning. If row 0 was current and one newer reading came in above it, again
        // becomes 1; if the line is gone, no row is made current.
        if (current >= 0 && again < 0 && lines_[r].time == kept.time && lines_[r].host == kept.host
            && lines_[r].code == kept.code)
            again = r;
    }
    // Before the position is restored, since the row heights set in there decide how far the table
    // can scroll.
    fitColumns();
    // Making a cell current may itself scroll the view, so the saved scroll value is applied after
    // this.
    if (again >= 0)
        List1->setCurrentCell(again, List1->currentColumn() < 0 ? 0 : List1->currentColumn());
    // At the top the newest reading shows as it comes; further down the view stays.
    if (scrolled > 0)
        List1->verticalScrollBar()->setValue(scrolled);
    if (busy)
        s_.pointer.normal();
}

void Form12::fitColumns()
{
    QHeaderView* header = List1->horizontalHeader();
    const int columns = List1->columnCount();
    const int message = columns - 1;
    // The viewport's width, which leaves out the frame and a visible vertical scroll bar.
    const int room = List1->viewport()->width();
    const int messageRoom = List1->fontMetrics().averageCharWidth() * 24;
    std::vector<int> natural(size_t(columns), 0);
    int fixed = 0;
    int wide = 0;
    for (int c = 0; c < message; ++c) {
        // QTableView makes sizeHintForColumn protected while the base class has it public, hence
        // the cast; the call is virtual and still measures this table. The header's hint keeps the
        // caption whole in a column of short texts.
        natural[size_t(c)] =
            std::max(static_cast<QAbstractItemView*>(List1)->sizeHintForColumn(c), header->sectionSizeHint(c));
        (c < kFixedColumns ? fixed : wide) += natural[size_t(c)];
    }
    // Names and outcomes give up width, down to their caption's, and wrap.
    const int left = room - fixed - messageRoom;
    const auto captionWidth = [&](int c) {
        return header->fontMetrics().horizontalAdvance(List1->horizontalHeaderItem(c)->text())
               + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    };
    std::vector<int> width = natural;
    if (wide > left) {
        // Each starts at its caption; what room there is goes in equal shares, and a
        // column that needs less than its share leaves the rest to the others.
        std::vector<int> order;
        // With no room left this starts at zero and goes negative below, so the loop hands out
        // nothing and the columns stay at their captions.
        int free = std::max(left, 0);
        for (int c = kFixedColumns; c < message; ++c) {
            width[size_t(c)] = std::min(natural[size_t(c)], captionWidth(c));
            free -= width[size_t(c)];
            order.push_back(c);
        }
        // Smallest need first, so that what a column leaves over is still there for those after
        // it.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return natural[size_t(a)] - width[size_t(a)] < natural[size_t(b)] - width[size_t(b)];
        });
        // With 100 pixels free and needs of 0, 10, 20, 60 and 90, the shares are 20, 25, 30, 35
        // and 35: the first three take 0, 10 and 20, the last two 35 each, and nothing is left.
        for (size_t i = 0; i < order.size() && free > 0; ++i) {
            const int c = order[i];
            const int share = free / int(order.size() - i);
            const int given = std::min(natural[size_t(c)] - width[size_t(c)], share);
            width[size_t(c)] += given;
            free -= given;
        }
    }
    // The message column is left out: as the stretched last section it takes the remaining width.
    for (int c = 0; c < message; ++c)
        header->resizeSection(c, width[size_t(c)]);
    // Last, because the wrapping, and so each row's height, depends on the final widths.
    List1->resizeRowsToContents();
}

QSize Form12::sizeHint() const
{
    // Wide enough for every column at its ease; the window opens within the screen.
    const QSize laid = QWidget::sizeHint();
    return QSize(std::max(laid.width(), fontMetrics().averageCharWidth() * 180),
                 std::max(laid.height(), fontMetrics().lineSpacing() * 30));
}

bool Form12::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the table has handled the resize, when the viewport still has its old
    // width; the zero timer puts the fitting after it.
    if (watched == List1 && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { fitColumns(); });
    return QWidget::eventFilter(watched, event);
}

void Form12::showEvent(QShowEvent* event)
{
    follow_->start();
    QWidget::showEvent(event);
}

void Form12::hideEvent(QHideEvent* event)
{
    follow_->stop();
    QWidget::hideEvent(event);
}

void Form12::esporta()
{
    std::vector<QStringList> rows{headers()};
    for (int r = 0; r < List1->rowCount(); ++r) {
        QStringList row;
        // A cell without an item becomes an empty text, so the later columns stay under their
        // captions.
        for (int c = 0; c < List1->columnCount(); ++c)
            row << (List1->item(r, c) ? List1->item(r, c)->text() : QString());
        rows.push_back(row);
    }
    const QString course = chkcorso->isChecked() ? s_.deskChoice().course : QStringLiteral("tutti i corsi");
    const QString path =
        newWorkbookPath(s_.workingFolder(), course, QDateTime::currentDateTime(), QStringLiteral("Giornale letture"));
    // Native separators are for the messages; the file calls keep Qt's own form of the path.
    const QString shown = QDir::toNativeSeparators(path);
    s_.pointer.hourglass();
    const bool written = writeTextWorkbook(path, QStringLiteral("Giornale"), rows, 0);
    s_.pointer.normal();
    if (!written) {
        s_.msg(QStringLiteral("Impossibile scrivere il file del giornale:\n%1").arg(shown));
        return;
    }
    // The workbook stays on disk even when nothing can open it, so the message tells where it is.
    if (!s_.launcher().openDocument(path))
        s_.msg(QStringLiteral("Il giornale è stato salvato nel file\n%1\nma nessun programma può aprirlo.").arg(shown));
}

} // namespace quendra
