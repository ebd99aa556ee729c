#include "desk/reading.h"

#include "desk/form1.h"
#include "desk/session.h"
#include "platform/formcombo.h"

namespace quendra {

struct ReadingState {
    QDateTime started = QDateTime::currentDateTime();
    QStringList shown; // banner texts, in order
    bool concluded = false;
    bool lostServer = false;
};

DeskReading::DeskReading(Session& s) : s_(s), state_(s.reading), owner_(state_ == nullptr)
{
    if (owner_) {
        state_ = new ReadingState;
        s_.reading = state_;
    }
}

DeskReading::~DeskReading()
{
    if (!owner_)
        return;
    s_.reading = nullptr;
    delete state_;
}

QString DeskReading::who(Session& s)
{
    Form1& f = s.form1();
    return QStringLiteral("%1 (%2)").arg(f.cmbnome->text(), f.cmbass->text());
}

Answer DeskReading::failure(Session& s, const QString& text, Buttons buttons)
{
    const QString code = s.form1().cmbcod->text();
    const QString line = code.isEmpty() ? text : code + QStringLiteral(": ") + text;
    s.reading->shown << line;
    // On the banner before the box opens: the operator sees it behind the box.
    s.form1().lblesito->say(BannerKind::Failure, line);
    return s.messages().show(text, buttons);
}

bool DeskReading::refusedForLostServer(Session& s)
{
    return s.reading && s.reading->lostServer;
}

void DeskReading::markRefusedForLostServer(Session& s)
{
    if (s.reading)
        s.reading->lostServer = true;
}

Answer DeskReading::notice(const QString& text)
{
    return s_.messages().show(text, Buttons::Ok);
}

void DeskReading::conclude(BannerKind kind, const QString& text)
{
    state_->concluded = true;
    state_->shown << text;
    s_.form1().lblesito->say(kind, text);
}

} // namespace quendra
