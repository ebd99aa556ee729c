#pragma once
// Modal message boxes. Callers test only for Cancel and for No. The buttons' texts are
// Qt's, in Italian through its translations.
#include <QString>

class QWidget;

namespace quendra {

// OkCancelDefaultCancel, YesNoDefaultNo: a question whose OK or Yes destroys data, where
// a stray Return must not answer it.
enum class Buttons { Ok, OkCancel, OkCancelDefaultCancel, YesNo, YesNoDefaultNo };
enum class Answer { Ok, Cancel, Yes, No };

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual Answer show(const QString& text, Buttons buttons = Buttons::Ok) = 0;
    // An OK box that a barcode reader's burst closes as its OK would; burst receives the
    // burst's characters, or nothing when a person closed the box.
    virtual Answer showInterruptible(const QString& text, QString& burst)
    {
        burst.clear();
        return show(text);
    }
};

class QtMessageService : public MessageService {
public:
    Answer show(const QString& text, Buttons buttons = Buttons::Ok) override;
    Answer showInterruptible(const QString& text, QString& burst) override;

private:
    Answer run(const QString& text, Buttons buttons, QString* burst);
};

} // namespace quendra
