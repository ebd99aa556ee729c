/*
 * Lets the user set where the address label's top left corner lies on the page. The boxes are
 * plain text until "Modifica" checks both and copies them to the workspace state, while
 * "Originali" writes the defaults to the state and the boxes together. The position is kept in
 * posalt and poslat of that state; this code stores it nowhere else.
 */
#include "printing/form9.h"

#include "deskapi/windowservices.h"
#include "deskapi/workspace.h"
#include "platform/formwidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace quendra {

namespace {

// By the scale in the window's heading, 100 to about 2 mm, 2850 is about 57 mm from the top margin
// and 6100 about 122 mm from the left one.
constexpr std::int16_t kDefaultTop = 2850;
constexpr std::int16_t kDefaultLeft = 6100;

// A whole number in the range of a 16-bit position; blanks around it are allowed.
std::optional<std::int16_t> position(const QString& text)
{
    bool ok = false;
    // The conversion fails instead of wrapping: " 2850 " gives 2850, while 40000, "28.5" and an
    // empty box all leave ok false. Base 10 is fixed, so "010" is ten and "0x10" is refused.
    const short value = text.trimmed().toShort(&ok, 10);
    if (!ok)
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

} // namespace

Form9::Form9(Workspace& ws, WindowServices& ui) : QWidget(nullptr), ws_(ws), ui_(ui)
{
    setHelpSection(this, QStringLiteral("Setup indirizzi"));
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Setup indirizzi"));

    auto* heading = new QLabel(QStringLiteral("Posizione dell'angolo alto sinistro. 100 = 2 mm circa"), this);
    heading->setObjectName(QStringLiteral("Label1"));

    alt = new QLineEdit(this);
    alt->setObjectName(QStringLiteral("alt"));
    alt->setToolTip(
        QStringLiteral("Numero pixel della posizione in altezza dell'angolo alto sinistro delle etichette indirizzi."));
    auto* altLabel = new QLabel(QStringLiteral("Dal margine superiore"), this);
    altLabel->setObjectName(QStringLiteral("Label2"));
    altLabel->setBuddy(alt);

    lat = new QLineEdit(this);
    lat->setObjectName(QStringLiteral("lat"));
    lat->setToolTip(
        QStringLiteral("Numero pixel della posizione laterale dell'angolo sinistro delle etichette indirizzi."));
    auto* latLabel = new QLabel(QStringLiteral("Dal margine sinistro"), this);
    latLabel->setObjectName(QStringLiteral("Label3"));
    latLabel->setBuddy(lat);

    auto button = [&](const QString& name, const QString& text, const QString& tip) {
        return formButton(this, name, text, tip);
    };
    cmdorig = button(QStringLiteral("cmdorig"), QStringLiteral("Originali"),
                     QStringLiteral("Premere per utilizzare la posizione predefinita delle etichette indirizzi."));
    cmdmodifica = button(QStringLiteral("cmdmodifica"), QStringLiteral("Modifica"),
                         QStringLiteral("Premere per modificare la posizione dell'etichetta indirizzo."));
    cmdesci = button(QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                     QStringLiteral("Premere per uscire dal setup posizione etichetta indirizzi."));

    auto* fields = new QGridLayout;
    fields->addWidget(altLabel, 0, 0);
    fields->addWidget(alt, 0, 1);
    fields->addWidget(latLabel, 1, 0);
    fields->addWidget(lat, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdorig);
    buttons->addWidget(cmdmodifica);
    buttons->addWidget(cmdesci);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(cmdorig, &QPushButton::clicked, this, [this] { originali(); });
    connect(cmdmodifica, &QPushButton::clicked, this, [this] { modifica(); });
    // Leaving applies nothing: text typed without pressing "Modifica" stays in the boxes, and the
    // position keeps its former value.
    connect(cmdesci, &QPushButton::clicked, this, [this] { hide(); });

    ui_.activation.watch(this, [this] { activate(); });
}

void Form9::activate() {}

void Form9::modifica()
{
    // Both are checked before either changes, so a bad box leaves the position whole.
    const std::optional<std::int16_t> top = position(alt->text());
    const std::optional<std::int16_t> left = position(lat->text());
    // One message serves both boxes and does not say which was wrong. The optionals may be
    // dereferenced below because this test returns when either is empty.
    if (!top || !left) {
        ui_.msg(
            QStringLiteral("Posizione non valida: scrivere in entrambe le caselle un numero intero "
                           "compreso tra -32768 e 32767."));
        return;
    }
    ws_.state.posalt = *top;
    ws_.state.poslat = *left;
}

void Form9::originali()
{
    // Takes effect at once, with no need for "Modifica". Setting the boxes alone would not move
    // the label, since their text reaches the state through modifica.
    ws_.state.posalt = kDefaultTop;
    ws_.state.poslat = kDefaultLeft;
    // The boxes follow the state, so a later "Modifica" with the text untouched sets the same
    // defaults again.
    alt->setText(QString::number(kDefaultTop));
    lat->setText(QString::number(kDefaultLeft));
}

} // namespace quendra
