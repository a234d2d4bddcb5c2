#pragma once

#include <ModuleTables.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class QAbstractItemView;
class QObject;
class QWidget;

namespace zz {

// Applies a module window's texts from its text table (`<module>_language`) in
// the session's language (SessionState::LanguageCode), by code_txt.
//
// code_txt 1111 is always the window's caption. The window names the other
// codes: the caption or the hint of a control, or the title of a grid column.
// Controls are given directly or by objectName (looked up among the window's
// children when the texts are applied). One code may serve several places.
//
//     WindowTexts texts(this, "service");
//     texts.setDefault(1111, "Service", "Form Service Caption")
//          .hint(1151, "DBE_code_service").gridTitle(1151, "DBG_Service", 0)
//          .setDefault(1151, "Code", "Code Service Field");
//     const WindowTexts::Result r = texts.apply(WindowTexts::AppendMissing);
//
// What a caption means depends on the control: a button's or label's text, a
// group box's title, the tab text of a tab page, a menu action's text, a line
// edit's placeholder, else the widget's window title. A hint is the tool tip
// (which the Enter chain shows as the field's balloon).
class WindowTexts
{
public:
    static constexpr int kCaptionCode = 1111;

    enum Missing
    {
        LeaveMissing,  // a missing text is only reported
        AppendMissing, // a missing text is also added to the table with its default name and description
    };

    struct Result
    {
        int rowsRead = 0;   // texts of the language in the table (codes with a row)
        QList<int> missing; // codes without a row, in the order they were named
    };

    WindowTexts(QWidget* window, const QString& module);

    WindowTexts& caption(int code, QObject* target);
    WindowTexts& caption(int code, const QString& objectName);
    WindowTexts& hint(int code, QObject* target);
    WindowTexts& hint(int code, const QString& objectName);
    WindowTexts& gridTitle(int code, QAbstractItemView* grid, int column);
    WindowTexts& gridTitle(int code, const QString& gridObjectName, int column);

    // The name_txt and description a missing row is added with (AppendMissing).
    WindowTexts& setDefault(int code, const QString& nameTxt, const QString& description);
    // The activity code written into added rows where the table keeps one (act_language).
    WindowTexts& setCodeActivity(int codeActivity);

    // Reads the language's rows and puts each found text in its places; a place
    // whose code has no row keeps its design-time text.
    Result apply(Missing missing = LeaveMissing);
    Result apply(int languageCode, Missing missing);

    // Puts one text in the places named for the code (without reading the table).
    void applyText(int code, const QString& text);

private:
    enum class Kind
    {
        Caption,
        Hint,
        GridTitle,
    };
    struct Place
    {
        int code;
        Kind kind;
        QPointer<QObject> target;
        QString objectName;
        int column;
    };
    struct Default
    {
        int code;
        QString name;
        QString description;
    };

    WindowTexts& add(int code, Kind kind, QObject* target, const QString& objectName, int column = -1);
    QObject* resolve(const Place& place) const;
    void put(const Place& place, const QString& text) const;
    QList<int> codes() const;

    QPointer<QWidget> m_window;
    QString m_module;
    QList<Place> m_places;
    QList<Default> m_defaults;
    QVariant m_codeActivity;
};

} // namespace zz
