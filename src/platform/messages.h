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
    // An OK box that a barcode reader's burst (seven characters less than 50 ms apart)
    // closes as its OK would; burst receives those characters, then the characters typed
    // on while it was closing (a busy machine's queue: the next badges), or nothing when a
    // person closed the box.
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

// A reader's keys come less than this apart; a person's do not.
constexpr qint64 kReaderGapMs = 50;
constexpr int kReaderBurstLength = 7;

// Types keys, each in its turn, into what has the keyboard then (fallback when no window
// has it): a reader's keys that a box took while it was closing go on behind it.
void typeForReader(const QString& keys, QWidget* fallback);

} // namespace quendra
