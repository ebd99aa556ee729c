#pragma once
// The program's own help viewer: opens "quendra.hlp" at its search, which finds keywords
// first and then the sections whose text holds what is typed, accents and case ignored.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextBrowser;

namespace quendra {

class Workspace;
class WindowServices;

// One section of the help file: a title, its keywords and its text.
struct HelpSection {
    QString title;
    QStringList keywords;
    QString text;
};

// The help file's text format, UTF-8:
//   # a comment line
//   == Title of a section
//   @ keyword, another keyword
//   lines of text; a blank line starts a new paragraph, "- " starts a list item
QList<HelpSection> parseHelp(const QString& text);

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow(Workspace& ws, WindowServices& ui);
    void activate();
    // Opens the help file at its keyword search.
    void openHelp();
    // Opens the help file at the section of that title; at its keyword search when the
    // file has no such section.
    void openSection(const QString& title);

    // Where the help file is looked for, in order: the working folder, the program's
    // folder, the installed data folder beside it (bin/../share/quendra).
    static QStringList defaultSearchFolders(const QString& workingFolder);
    // The first of the folders holding the help file, empty when none does.
    static QString findHelpFile(const QStringList& folders);
    void setSearchFolders(const QStringList& folders) { folders_ = folders; }
    // The file last opened, empty when none was found.
    const QString& helpFilePath() const { return path_; }
    const QList<HelpSection>& sections() const { return sections_; }

    QLineEdit* txtparola = nullptr;   // the keyword search box
    QListWidget* lstparole = nullptr; // the keyword index
    QTextBrowser* txtsezione = nullptr;
    QPushButton* cmdmostra = nullptr;
    QPushButton* cmdesci = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool load();
    void fillIndex();
    void showChosen();
    void showSection(int index);
    void showProblem(const QString& text);

    Workspace& ws_;
    WindowServices& ui_;
    QStringList folders_;
    QString path_;
    QList<HelpSection> sections_;
};

} // namespace quendra
