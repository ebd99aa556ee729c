#pragma once
// Address labels: the lists of the address label window, the spool records they queue
// and the printing of one label per page.
#include <QString>

namespace quendra {

class Workspace;
class WindowServices;
class Form8;
struct LabelRecord;

// The rows of the address label list: the name padded or cut to 50 characters, two
// blanks, then the code (and for an association two blanks and its locality). The code
// always starts at character 53, where the handlers read it back.
QString associationRow(const QString& assoc, const QString& codass, const QString& locass);
QString volunteerRow(const QString& nomepart, const QString& codpart);
// The code read back from a row: characters 53-55, or 53-59.
QString associationCodeOfRow(const QString& row);
QString volunteerCodeOfRow(const QString& row);

// Every association into Form8's list, sorted by its text.
void listaassociazioni(Workspace& ws, Form8& f);
// The volunteers of the association Data2 stands on, into Form8's list.
void listavolontari(Workspace& ws, Form8& f);
// Append the address of Data2's / Data3's current row to the label spool; false when
// the spool cannot be written.
bool accodaassociazione(Workspace& ws, WindowServices& ui);
bool accodavolontario(Workspace& ws, WindowServices& ui);
// Prints one address label on a page of its own, after the prompt to mount the form.
void stampaindirizzo(Workspace& ws, WindowServices& ui, const LabelRecord& record);

} // namespace quendra
