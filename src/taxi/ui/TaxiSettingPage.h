#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace zz {

struct TaxiDesk;

// The "  Setting  " page (administrators): the eight switches of the
// dispatch desk, the default percent, the user code and the drivers' group.
// Typing starts editing the settings row; Save (BB_Save) stores it.
class TaxiSettingPage : public QWidget
{
    Q_OBJECT
public:
    TaxiSettingPage(TaxiDesk& desk, QWidget* parent = nullptr);

    void load();
    bool isEditing() const { return m_editing; }
    void BB_SaveClick();
    // "انتخاب گروه رانندگان": the person-group window, its choice stored at once.
    void ChooseDriverGroup();

signals:
    void settingsStored();

private:
    TaxiDesk& m_desk;
    bool m_editing = false;
    bool m_loading = false;
    QList<QCheckBox*> m_flags;
    QLineEdit* DBE_code_user = nullptr;
    QLineEdit* DBE_darsad = nullptr;
    QLineEdit* DBE_driver_code_group = nullptr;
    QLineEdit* DBE_driver_code_sub_group = nullptr;
};

} // namespace zz
