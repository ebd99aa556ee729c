#pragma once
// Modal message boxes. Callers test only for Cancel and for No.
#include <QString>

class QWidget;

namespace quendra {

enum class Buttons { Ok, OkCancel, YesNo };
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
