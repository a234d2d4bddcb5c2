#pragma once

#include <QObject>

#include <functional>

class QLineEdit;

namespace zz {

// Typing a date "YYYY/MM/DD" back to front in a date field of the claims
// window, while its record is being inserted or edited:
// - entering the field selects the day (characters 9 and 10);
// - after each change the caret position is reported (the window shows it in
//   its caption); when a whole date is in the field and the caret reaches
//   position 10 the month (characters 6 and 7) is selected, at position 7 the
//   year (characters 1 to 4). So a clerk types the day, the month and the year
//   over the proposed date, each part selected in turn.
// Digits typed on the Persian keyboard (۰–۹, also ٠–٩) become ASCII digits as
// they are typed, so the date is compared and stored as the clerk sees it.
// The jumps wait for a whole date (10 characters): typing a date from the
// front into an empty or wholly selected field is left alone.
class ClaimDateTyping : public QObject
{
    Q_OBJECT

public:
    // `editing` tells whether the field's record is in insert or edit state;
    // `caret` receives the caret position after each change.
    ClaimDateTyping(QLineEdit* field, std::function<bool()> editing, std::function<void(int)> caret);

    static constexpr int kDateLength = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited();

    QLineEdit* m_field;
    std::function<bool()> m_editing;
    std::function<void(int)> m_caret;
};

} // namespace zz
