#pragma once
// Modal message boxes. Callers test only for Cancel and for No. The buttons' texts are
// Qt's, in Italian through its translations.
#include <QString>

class QWidget;

namespace quendra {

// OkCancelDefaultCancel: a question whose OK destroys data, where a stray Return must
// not answer it.
enum class Buttons { Ok, OkCancel, OkCancelDefaultCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual Answer show(const QString& text, Buttons buttons = Buttons::Ok) = 0;
};

class QtMessageService : public MessageService {
public:
    Answer show(const QString& text, Buttons buttons = Buttons::Ok) override;
};

} // namespace quendra
