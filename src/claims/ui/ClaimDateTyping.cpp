#include "ClaimDateTyping.h"

#include "ClaimSlotGuard.h"

#include <PersianInput.h>

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

namespace zz {

namespace {

// Persian and Arabic-Indic digits become ASCII digits as they are typed (one
// character for one, so the caret stays where it was); every text is accepted,
// the date checks run when the field is left.
class AsciiDigits : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        const QString ascii = PersianInput::digits(input);
        if (ascii != input)
            input = ascii;
        return Acceptable;
    }
    void fixup(QString& input) const override { input = PersianInput::digits(input); }
};

} // namespace

ClaimDateTyping::ClaimDateTyping(QLineEdit* field, std::function<bool()> editing,
                                 std::function<void(int)> caret)
    : QObject(field), m_field(field), m_editing(std::move(editing)), m_caret(std::move(caret))
{
    if (!field->validator())
        field->setValidator(new AsciiDigits(field));
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, [this] { runGuarded([this] { edited(); }); });
}

void ClaimDateTyping::edited()
{
    if (!m_editing())
        return;
    const int caret = m_field->cursorPosition();
    m_caret(caret);
    if (m_field->text().size() != kDateLength)
        return;
    if (caret == kDateLength)
        m_field->setSelection(5, 2); // the month
    else if (caret == 7)
        m_field->setSelection(0, 4); // the year
}

bool ClaimDateTyping::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back from a popup or another window is not entering the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // After the field's own handling (which may select the whole text).
            QPointer<QLineEdit> field(m_field);
            QTimer::singleShot(0, this, [this, field] {
                runGuarded([&] {
                    if (field && field->hasFocus() && m_editing() && field->text().size() >= kDateLength)
                        field->setSelection(8, 2); // the day
                });
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zz
