#pragma once

#include <QFrame>

class QLineEdit;

namespace zz {

// Dependant re-assignment (popup item N3): for the re-assignment user and
// administrators, after a confirmation; anyone else gets no effect and no
// message.
void N3Click(QWidget* parent);

// Introduction-letter design (hidden item N11): the design statement, the
// template path, then the template editor.
void N11Click();

// The design statement of the introduction letter, for the sample row 466.
QString IntroductionLetterDesignSql();

// The registration-date repair panel of one claim document (pnlSetRegDate),
// hidden until BitBtn3 shows it.
class RegDatePanel : public QFrame
{
    Q_OBJECT
public:
    explicit RegDatePanel(QWidget* parent = nullptr);

    void BitBtn3Click(); // shows the panel, empty, with the cursor in the edit
    void BitBtn4Click(); // "ok"
    void BitBtn5Click(); // "cancel"

private:
    QLineEdit* edtid_sup_ins_hdr;
};

} // namespace zz
