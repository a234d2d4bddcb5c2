#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace zz {

// The keyboard flow of a data-entry page.
//
// Enter moves the focus along a fixed chain of fields and is consumed; Enter in
// the last field runs the Save callback. Each field of the chain turns white
// when it is entered and shows its hint (the tool tip) as a balloon under it;
// on leaving it gets its resting colour back and the balloon goes (a key press
// also hides the balloon). In a lookup box (a read-only box filled by a pick
// list) Page Down, and Enter unless told otherwise, run the box's quick search
// instead of moving on.
//
//     auto* chain = new EnterChain(this);
//     chain->add({DBE_sdate, DBE_stime}).setSave([this] { save(); });
//     chain->jump(DBE_code, [this] { return codeChanged() ? DBLCB_list : DBLCB_company; });
//     chain->lookup(E_Name_Location, [this] { pickLocation(); });
//
// Works with line edits, combo boxes (editable or not), date and spin boxes and
// memos. In a multi-line memo (QPlainTextEdit, QTextEdit) a plain Enter stays a
// line break, as typists of addresses and notes expect; Ctrl+Enter acts as Enter
// of the chain there. Before moving on or saving, a date or spin box takes its
// typed text as its value. A field the chain moves to that is hidden or disabled
// is passed over (along the sequence). The Save callback should take pending
// edits of the focused field into its data set itself (QDataWidgetMapper::submit),
// as the focus has not left the field.
class EnterChain : public QObject
{
    Q_OBJECT
public:
    enum class LookupKeys
    {
        PageDownOrEnter,
        PageDownOnly, // Enter moves on as in any other field
    };

    explicit EnterChain(QObject* parent = nullptr);
    ~EnterChain() override;

    // Appends fields to the sequence: Enter goes from each to the next one.
    EnterChain& add(QWidget* field);
    EnterChain& add(std::initializer_list<QWidget*> fields);

    // Enter in `from` goes to `to` instead of the next field of the sequence;
    // `from` need not be in the sequence. A function chooses the target when the
    // key is pressed; when it returns nullptr the focus stays (the key is still consumed).
    EnterChain& jump(QWidget* from, QWidget* to);
    EnterChain& jump(QWidget* from, std::function<QWidget*()> to);

    // Run by Enter in the last field of the sequence.
    EnterChain& setSave(std::function<void()> save);

    // A lookup box: Page Down (and Enter, with PageDownOrEnter) runs quickSearch.
    EnterChain& lookup(QWidget* box, std::function<void()> quickSearch,
                       LookupKeys keys = LookupKeys::PageDownOrEnter);

    // A field with the colour and the balloon but no Enter handling of its own.
    EnterChain& watch(QWidget* field);

    // The colour of the field being edited (white).
    void setEntryColour(const QColor& colour) { m_entryColour = colour; }

    // Where Enter in `field` leads now (nullptr: Save, or nowhere).
    QWidget* nextOf(QWidget* field) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field
    {
        QPointer<QWidget> widget;
        std::function<QWidget*()> jump;
        std::function<void()> quickSearch;
        LookupKeys lookupKeys = LookupKeys::PageDownOrEnter;
        // Resting look, kept while the field is white
        bool coloured = false;
        bool hadOwnPalette = false;
        QPalette restingPalette;
    };

    Field& fieldFor(QWidget* widget);
    Field* owner(QObject* watched);
    void enter(Field& field);
    void leave(Field& field);
    bool onKey(Field& field, QKeyEvent* key);
    void advance(QWidget* from);
    void showBalloonSoon(QWidget* field);
    void hideBalloon();
    static bool canTakeFocus(const QWidget* w);
    static void commitTypedText(QWidget* w);
    static bool isMemo(const QWidget* w);

    QList<QPointer<QWidget>> m_sequence;
    QHash<const QObject*, Field> m_fields;
    std::function<void()> m_save;
    QColor m_entryColour = Qt::white;
    int m_balloonSerial = 0;
    static constexpr int kBalloonDelayMs = 100;
};

} // namespace zz
