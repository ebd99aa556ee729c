#pragma once
// The application-wide mouse pointer, as a state: hourglass or normal. Not a stack, so
// one normal() always brings the arrow back.
namespace quendra {

class Pointer {
public:
    void hourglass();
    void normal();
    bool busy() const { return busy_; }

private:
    bool busy_ = false;
};

} // namespace quendra
