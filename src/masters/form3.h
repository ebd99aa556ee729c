#pragma once
// The associations window: gives every new association the next code of the numbering
// file, carries a new name into the enrollments and deletes an association with its
// volunteers and enrollments.
#include <QWidget>
#include <optional>

class QLineEdit;
class QPushButton;

namespace quendra {

class Workspace;
class WindowServices;
class FormCombo;

class Form3 : public QWidget {
    Q_OBJECT
public:
    Form3(Workspace& ws, WindowServices& ui);
    void activate();

    FormCombo* cmbass = nullptr;
    QLineEdit* indir = nullptr;
    QLineEdit* loc = nullptr;
    QLineEdit* tel = nullptr;
    QLineEdit* mail = nullptr;
    QLineEdit* cod = nullptr;
    QLineEdit* num = nullptr;
    QPushButton* cmdins = nullptr;
    QPushButton* cmdmod = nullptr;
    QPushButton* cmdann = nullptr;
    QPushButton* cmdesci = nullptr;

    // Every association name into cmbass (its text is emptied too).
    void caricaassociazioni();
    void pick();
    void insert();
    void modify();
    void remove();

    // The numbering file in the working folder.
    QString numberingPath() const;

signals:
    // Volunteers went with an association: a volunteers window open on them refills.
    void volunteersChanged();

private:
    // The number the numbering file holds: 0 when it is missing, nothing (with the
    // message shown) when it cannot be read or holds no number.
    std::optional<int> readNumbering();
    void showCurrent();
    void fillRecord(const QString& code, const QString& numpart);
    void clearFields();
    Workspace& ws_;
    WindowServices& ui_;
};

} // namespace quendra
