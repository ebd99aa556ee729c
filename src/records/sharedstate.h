#pragma once
// Variables shared between the windows for the whole run.
#include <QString>
#include <cstdint>

namespace quendra {

// What the main list shows.
enum class ListMode { None, Courses, Associations, Enrolled };
// How the associations window opens: fresh from the menu, on the association picked in
// the main list, or already filled (its next activation keeps what it shows).
enum class AssociationsOpening { FromMenu, FromList, Filled };
// Whose addresses the address label window lists.
enum class AddressMode { Associations, Volunteers };
// Which certificates are printed: none asked yet, every row, the selected rows.
enum class CertificateMode { None, All, Selected };

struct SharedState {
    // Side files.
    QString fileetichette; // label spool
    QString fileattestati; // certificate data file
    QString filenumass;    // association numbering file, bare name in the working folder

    // Address label position, twips; every start brings back the defaults.
    std::int16_t posalt = 0;
    std::int16_t poslat = 0;

    ListMode modolista = ListMode::None;
    QString numiscritti; // counters of the roster and of the enrolled list
    QString numpresenti;

    QString corsosel;
    QString datacorsosel;
    QString assocsel;
    AssociationsOpening modoassociazioni = AssociationsOpening::FromMenu;
    QString partsel;
    bool modopartecipanti = false; // the next activation of the volunteers window reloads its associations

    QString datacontrollo;   // date check: input
    bool erroredata = false; // date check: the date was refused

    QString numass; // last association counter text, three characters

    AddressMode modoindirizzi = AddressMode::Associations;
    bool elencovolontari = false; // the address window lists one association's volunteers

    CertificateMode modoattestati = CertificateMode::None;
    std::int16_t minpresenze = 0;
    // The minimum the certificates window shows now (as typed, when it is a whole number):
    // the roster marks whoever can no longer reach it.
    std::int16_t certificateMinimum = 1;
};

} // namespace quendra
