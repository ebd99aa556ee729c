/*
 * Reads a plain text help file into sections, lists their keywords as a searchable index and shows
 * the chosen section as a page. openHelp() drives it: load() fills sections_, then fillIndex()
 * rebuilds the list, whose rows carry positions in sections_, and showSection() turns such a
 * position into a page. A row is good only for the sections_ it was built from, so a new load has
 * to be followed by fillIndex(). Index and page both search through folded(), which makes them
 * agree on what counts as a hit.
 */
#include "housekeeping/helpwindow.h"

#include "deskapi/workspace.h"
#include "deskapi/windowservices.h"
#include "platform/formwidgets.h"
#include "records/alphabetical.h"
#include "startup/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace quendra {

namespace {

const QString kHelpFile = QStringLiteral("quendra.hlp");
// Each index row keeps the position of its section in sections_ under this role, since a caption
// alone does not always tell the section.
constexpr int kSectionRole = Qt::UserRole;

// Turns section text or a problem message into HTML. At most one thing is open at a time, a
// gathered paragraph or a list: an item flushes the paragraph, a text line closes the list. The
// lines "a", "b", "- c", a blank one and "d" give a paragraph "a b", a list holding "c" and a
// paragraph "d".
QString paragraphsToHtml(const QString& text)
{
    QString html;
    bool inList = false;
    QStringList paragraph;
    auto flush = [&] {
        if (!paragraph.isEmpty())
            html += QStringLiteral("<p>%1</p>").arg(paragraph.join(QLatin1Char(' ')));
        paragraph.clear();
    };
    auto closeList = [&] {
        if (inList)
            html += QStringLiteral("</ul>");
        inList = false;
    };
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            flush();
            closeList();
        } else if (line.startsWith(QStringLiteral("- "))) {
            flush();
            if (!inList)
                html += QStringLiteral("<ul>");
            inList = true;
            html += QStringLiteral("<li>%1</li>").arg(line.mid(2).toHtmlEscaped());
        } else {
            closeList();
            paragraph << line.toHtmlEscaped();
        }
    }
    flush();
    closeList();
    return html;
}

// A text folded for searching, accents and case dropped, with the position in the original
// text of each folded character.
struct Folded {
    // As long as origin: text[n] came from position origin[n] of the original.
    QString text;
    QList<qsizetype> origin;
};

// Takes each character apart and drops the non-spacing marks, so "Perché" becomes "perche".
// Positions can shift: when the accent is a character of its own after the e, the "corso" of
// "Perché corso" stands at 7 in the folded text and at 8 in the original, and origin[7] gives 8.
Folded folded(const QString& text)
{
    Folded f;
    f.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QString decomposed = c.decomposition();
        for (const QChar part : decomposed.isEmpty() ? QString(c) : decomposed) {
            if (part.category() == QChar::Mark_NonSpacing)
                continue;
            f.text += part.toCaseFolded();
            f.origin << i;
        }
    }
    return f;
}

// The words around a hit in the text, on one line, for the index.
QString snippet(const QString& text, qsizetype from, qsizetype length)
{
    constexpr qsizetype kAround = 25;
    // With from 40, length 5 and a text of 100 characters the cut runs from 15 to 70 and gets an
    // ellipsis at both ends; a cut that reaches an end of the text gets none there.
    const qsizetype begin = std::max<qsizetype>(0, from - kAround);
    const qsizetype end = std::min(text.size(), from + length + kAround);
    QString out = text.mid(begin, end - begin).simplified();
    if (begin > 0)
        out.prepend(QStringLiteral("…"));
    if (end < text.size())
        out.append(QStringLiteral("…"));
    return out;
}

} // namespace

// The marks count only in a line's first column, and lines ahead of the first title are dropped,
// keywords included. Several "@" lines in one section add up. Without a "==" line the result is
// empty, which load() takes as a failure.
QList<HelpSection> parseHelp(const QString& text)
{
    QList<HelpSection> sections;
    QStringList body;
    auto finish = [&] {
        if (!sections.isEmpty())
            sections.last().text = body.join(QLatin1Char('\n')).trimmed();
        body.clear();
    };
    QString all = text;
    all.remove(QLatin1Char('\r'));
    for (const QString& line : all.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QStringLiteral("=="))) {
            finish();
            sections.append(HelpSection{line.mid(2).trimmed(), {}, {}});
        } else if (line.startsWith(QLatin1Char('@')) && !sections.isEmpty()) {
            for (const QString& k : line.mid(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!k.trimmed().isEmpty())
                    sections.last().keywords << k.trimmed();
        } else if (!sections.isEmpty()) {
            body << line;
        }
    }
    finish();
    return sections;
}

// Builds and wires the controls without reading the help file, which waits for openHelp(). The
// search folders are worked out once, here; a later change of them goes through
// setSearchFolders().
HelpWindow::HelpWindow(Workspace& ws, WindowServices& ui) : QWidget(nullptr), ws_(ws), ui_(ui)
{
    setHelpSection(this, QStringLiteral("Guida"));
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Guida di QUENDRA"));
    ui_.activation.watch(this, [this] { activate(); });
    folders_ = defaultSearchFolders(ws_.workingFolder());

    auto* label = new QLabel(QStringLiteral("Parola chiave:"), this);
    label->setObjectName(QStringLiteral("lblparola"));
    txtparola = new QLineEdit(this);
    txtparola->setObjectName(QStringLiteral("txtparola"));
    txtparola->setToolTip(QStringLiteral("Digitare le prime lettere della parola da cercare."));
    label->setBuddy(txtparola);
    auto* indexLabel = new QLabel(QStringLiteral("Indice:"), this);
    indexLabel->setObjectName(QStringLiteral("lblindice"));
    lstparole = new QListWidget(this);
    lstparole->setObjectName(QStringLiteral("lstparole"));
    indexLabel->setBuddy(lstparole);
    txtsezione = new QTextBrowser(this);
    txtsezione->setObjectName(QStringLiteral("txtsezione"));
    txtsezione->setAccessibleName(QStringLiteral("Testo della guida"));
    txtsezione->setOpenLinks(false);
    cmdmostra = formButton(this, QStringLiteral("cmdmostra"), QStringLiteral("Mostra"),
                           QStringLiteral("Premere per leggere la voce scelta."));
    cmdesci = formButton(this, QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                         QStringLiteral("Premere per chiudere la guida."));

    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(txtparola);
    left->addWidget(indexLabel);
    left->addWidget(lstparole, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdmostra);
    buttons->addWidget(cmdesci);
    left->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addWidget(txtsezione, 2);
    resize(820, 560);

    // The index follows the search box: the keywords containing what is typed, the
    // first of them chosen, so that Return shows it.
    txtparola->installEventFilter(this);
    lstparole->installEventFilter(this);
    // textEdited comes from the user's typing and not from clear(), so openHelp() calls
    // fillIndex() itself.
    connect(txtparola, &QLineEdit::textEdited, this, [this] { fillIndex(); });
    connect(txtparola, &QLineEdit::returnPressed, this, [this] { showChosen(); });
    connect(lstparole, &QListWidget::itemClicked, this, [this] { showChosen(); });
    connect(lstparole, &QListWidget::itemActivated, this, [this] { showChosen(); });
    connect(cmdmostra, &QPushButton::clicked, this, [this] { showChosen(); });
    connect(cmdesci, &QPushButton::clicked, this, [this] { hide(); });
}

QStringList HelpWindow::defaultSearchFolders(const QString& workingFolder)
{
    QStringList folders{workingFolder, QCoreApplication::applicationDirPath(), installedDataFolder()};
    // With an empty name QDir would look in the current directory. Of equal folders the first
    // stays, which keeps the order of search.
    folders.removeAll(QString());
    folders.removeDuplicates();
    return folders;
}

QString HelpWindow::findHelpFile(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(kHelpFile);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

void HelpWindow::activate()
{
    if (txtparola->isEnabled())
        txtparola->setFocus(Qt::OtherFocusReason);
}

// The order matters: the box is emptied before fillIndex(), so that the whole index is listed, and
// enabled before activate(), which gives the focus to an enabled box only. After a failed load the
// index comes out empty and the page keeps the message from showProblem().
void HelpWindow::openHelp()
{
    const bool loaded = load(); // read again each time: the file may have been updated
    txtparola->clear();
    fillIndex();
    txtparola->setEnabled(loaded);
    lstparole->setEnabled(loaded);
    cmdmostra->setEnabled(loaded);
    if (loaded) {
        txtsezione->setHtml(
            QStringLiteral("<p>Digitare una parola chiave oppure sceglierla dall'indice, "
                           "poi premere Invio o \"Mostra\".</p>"));
    }
    ui_.showWindow(this);
    raise();
    activate();
}

void HelpWindow::openSection(const QString& title)
{
    openHelp();
    for (int i = 0; i < sections_.size(); ++i) {
        if (sections_[i].title == title) {
            // The index stands on the section's first keyword, the one that names it.
            const QString first = sections_[i].keywords.value(0);
            int chosen = -1;
            for (int row = 0; row < lstparole->count(); ++row) {
                const QListWidgetItem* entry = lstparole->item(row);
                if (entry->data(kSectionRole).toInt() != i)
                    continue;
                // The section's first row serves until one starting with the wanted keyword turns
                // up. Only the start is compared, because a shared keyword has the section title
                // behind it.
                if (chosen < 0 || entry->text().startsWith(first))
                    chosen = row;
                if (entry->text().startsWith(first))
                    break;
            }
            // A section without keywords has no row: chosen is still -1, which leaves the list
            // without a current row, and the section is shown all the same.
            lstparole->setCurrentRow(chosen);
            showSection(i);
            return;
        }
    }
}

// True only when at least one section was read. On a failure path_ and sections_ stay empty and
// the reason is already on the page, so openHelp() needs nothing but the answer.
bool HelpWindow::load()
{
    path_.clear();
    sections_.clear();
    const QString found = findHelpFile(folders_);
    if (found.isEmpty()) {
        QStringList places;
        for (const QString& folder : std::as_const(folders_))
            places << QStringLiteral("- ") + QDir::toNativeSeparators(folder);
        showProblem(
            QStringLiteral("Il file della guida \"quendra.hlp\" non è stato trovato.\n\nCartelle in cui è stato "
                           "cercato:\n%1\n\nCopiare il file in una di queste cartelle e riaprire la guida.")
                .arg(places.join(QLatin1Char('\n'))));
        return false;
    }
    QFile file(found);
    if (!file.open(QIODevice::ReadOnly)) {
        showProblem(
            QStringLiteral("Il file della guida \"%1\" non può essere letto.").arg(QDir::toNativeSeparators(found)));
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.readAll());
    sections_ = parseHelp(text);
    if (sections_.isEmpty()) {
        showProblem(QStringLiteral("Il file della guida \"%1\" non contiene alcuna voce.")
                        .arg(QDir::toNativeSeparators(found)));
        return false;
    }
    path_ = found;
    return true;
}

// Lists first the keywords that contain the typed text, then the sections that no such keyword
// reached but whose title or text holds it. An empty box gives every keyword and no text hits.
void HelpWindow::fillIndex()
{
    lstparole->clear();
    struct Entry {
        QString caption;
        QString keyword; // empty for a hit in the text
        int section;
        bool prefix = false;
        qsizetype hits = 0;
    };
    std::vector<Entry> keywordHits;
    for (int i = 0; i < sections_.size(); ++i)
        for (const QString& k : sections_[i].keywords)
            keywordHits.push_back({k, k, i});
    // A keyword of several sections names the section beside it.
    for (Entry& e : keywordHits) {
        // Counted over all the keywords and not just those shown, so a caption stays the same
        // while the user types. The entry counts itself, hence more than one.
        const bool shared = std::count_if(keywordHits.begin(), keywordHits.end(),
                                          [&](const Entry& other) {
                                              return other.keyword.compare(e.keyword, Qt::CaseInsensitive) == 0;
                                          })
                            > 1;
        if (shared)
            e.caption = QStringLiteral("%1 (%2)").arg(e.keyword, sections_[e.section].title);
    }
    const QString typed = folded(txtparola->text().trimmed()).text;
    std::vector<Entry> shown;
    QList<bool> reached(sections_.size(), false);
    for (Entry& e : keywordHits) {
        const QString k = folded(e.keyword).text;
        if (typed.isEmpty() || k.contains(typed)) {
            // With an empty box this is true for every keyword, and the sort below goes by the
            // alphabet alone.
            e.prefix = k.startsWith(typed);
            reached[e.section] = true;
            shown.push_back(e);
        }
    }
    // Keywords that begin with the typed text first, then the others, each alphabetically.
    std::stable_sort(shown.begin(), shown.end(), [](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix)
            return a.prefix;
        return alphabeticallyBefore(a.keyword, b.keyword);
    });

    // Then the sections that hold the text elsewhere, those holding it most often first.
    std::vector<Entry> textHits;
    if (!typed.isEmpty()) {
        for (int i = 0; i < sections_.size(); ++i) {
            if (reached[i])
                continue;
            const HelpSection& sec = sections_[i];
            const Folded f = folded(sec.text);
            const qsizetype first = f.text.indexOf(typed);
            const qsizetype inTitle = folded(sec.title).text.count(typed);
            if (first < 0 && inTitle == 0)
                continue;
            Entry e{sec.title, {}, i};
            if (first >= 0) {
                // The hit is found in the folded text but cut from the original. Typing "citta"
                // for the text "La Città" gives first 3, from 3 and length 7 - 3 + 1 = 5. The end
                // is looked up in origin because the folded length may differ from the original
                // one.
                const qsizetype from = f.origin[first];
                const qsizetype length = f.origin[first + typed.size() - 1] - from + 1;
                e.caption = QStringLiteral("%1 (%2)").arg(snippet(sec.text, from, length), sec.title);
            }
            e.hits = inTitle + f.text.count(typed);
            textHits.push_back(e);
        }
        std::stable_sort(textHits.begin(), textHits.end(),
                         [](const Entry& a, const Entry& b) { return a.hits > b.hits; });
    }
    shown.insert(shown.end(), textHits.begin(), textHits.end());

    for (const Entry& e : shown) {
        auto* item = new QListWidgetItem(e.caption, lstparole);
        item->setData(kSectionRole, e.section);
    }
    // An index with no rows has no current item, which showChosen() reports as nothing found.
    if (lstparole->count() > 0)
        lstparole->setCurrentRow(0);
}

// Down in the search box moves to the index, Up on its top row moves back. Returning true keeps
// the key from the widget that had the focus.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == txtparola && key == Qt::Key_Down && lstparole->count() > 0) {
        if (lstparole->currentRow() < 0)
            lstparole->setCurrentRow(0);
        lstparole->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == lstparole && key == Qt::Key_Up && lstparole->currentRow() <= 0) {
        txtparola->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::showChosen()
{
    // With nothing loaded the page holds the message from showProblem(), which must stay.
    if (sections_.isEmpty())
        return;
    QListWidgetItem* item = lstparole->currentItem();
    if (!item) {
        txtsezione->setHtml(
            QStringLiteral("<p>Nessuna voce contiene \"%1\".</p>").arg(txtparola->text().toHtmlEscaped()));
        return;
    }
    showSection(item->data(kSectionRole).toInt());
}

// The index must lie within sections_. The two-argument arg() fills both places at once, so a "%2"
// written in a title stays as it is instead of being replaced by the text.
void HelpWindow::showSection(int index)
{
    const HelpSection& sec = sections_.at(index);
    txtsezione->setHtml(QStringLiteral("<h2>%1</h2>%2").arg(sec.title.toHtmlEscaped(), paragraphsToHtml(sec.text)));
    // The first place that holds what was typed is selected and brought into view.
    const QString typed = folded(txtparola->text().trimmed()).text;
    // Searched again in the page as shown, where the heading and the joined lines give other
    // positions than sec.text has.
    const Folded shown = folded(txtsezione->document()->toPlainText());
    const qsizetype at = typed.isEmpty() ? -1 : shown.text.indexOf(typed);
    // A new cursor stands at the start, so a page without a hit, such as one reached by a keyword
    // its text lacks, is shown from the top. With "citta" found at 3 in "La Città" the selection
    // would run from 3 to 7 + 1 = 8.
    QTextCursor cursor(txtsezione->document());
    if (at >= 0) {
        cursor.setPosition(static_cast<int>(shown.origin[at]));
        cursor.setPosition(static_cast<int>(shown.origin[at + typed.size() - 1] + 1), QTextCursor::KeepAnchor);
    }
    txtsezione->setTextCursor(cursor);
    txtsezione->ensureCursorVisible();
}

// Takes plain text, not HTML: paragraphsToHtml() escapes it, and the "- " lines load() makes of
// the folders become list items.
void HelpWindow::showProblem(const QString& text)
{
    txtsezione->setHtml(QStringLiteral("<p><b>Guida non disponibile</b></p>") + paragraphsToHtml(text));
}

} // namespace quendra
