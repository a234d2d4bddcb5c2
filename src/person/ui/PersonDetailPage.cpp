/*
 * Builds the page on which one person is shown and edited, and runs the searches that fill in head
 * and workplace. User input goes from a box or list through m_dm->setValue into the data module's
 * current record, but only while m_dm is inserting or editing and m_loading is off; showCurrent
 * then brings values changed there back to the page. The two pop-up grids show Q_PS and
 * Q_S_Name_Location, and a pick from them ends in showCurrent too. buildDetailPage must run before
 * the other methods, since they use the widgets it creates.
 */
#include "PersonListModel.h"
#include "PersonWindowParts.h"
#include "TPerson_F.h"

#include <AppPaths.h>
#include <Attendance.h>
#include <ContactsExport.h>
#include <DataSetExport.h>
#include <Database.h>
#include <EnterChain.h>
#include <FileDialogs.h>
#include <GridLayoutFile.h>
#include <HouseholdChanges.h>
#include <HouseholdWindows.h>
#include <Mastdata.h>
#include <NavigatorIcons.h>
#include <PersonGroups.h>
#include <PersonHousehold.h>
#include <PersonImage.h>
#include <PersonNames.h>
#include <PersonSearchSql.h>
#include <Prompt.h>
#include <Rights.h>
#include <RightsGrid.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <Shell.h>
#include <TPerson_FDM.h>
#include <TPerson_Group_F.h>
#include <TPerson_Image_F.h>
#include <TSMS_Send_F.h>
#include <WindowPlacement.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <SlotGuard.h>
#include <algorithm>
#include <iterator>

namespace zz {

using namespace person_window;

// The detail page of the person window: its boxes, lists, Enter chain and
// the head and workplace searches.

void TPerson_F::buildDetailPage(QWidget* page, QHBoxLayout* buttons)
{
    auto* grid = new QGridLayout(page);
    m_chain = new EnterChain(this);
    int i = 0;
    // Four boxes a row, so that the whole page (the head and workplace
    // searches at its end included) fits the window on a 1366x768 screen.
    constexpr int kPerRow = 4;
    // Each call takes the next pair of cells, so the order of the calls is the order on the page.
    // With i = 5, for example, the row is 5 / 4 = 1, the label's column (5 % 4) * 2 = 2 and the
    // widget's column 3. i keeps counting across all kinds of boxes and later gives the memo its
    // row.
    auto place = [&](const QString& caption, QWidget* w) {
        const int col = (i % kPerRow) * 2;
        const int row = i / kPerRow;
        auto* label = new QLabel(caption, page);
        label->setBuddy(w);
        grid->addWidget(label, row, col);
        grid->addWidget(w, row, col + 1);
        ++i;
    };
    for (const EditField& f : kEditFields) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QLatin1String(f.name));
        e->setToolTip(QString::fromUtf8(f.hint));
        if (f.maxLength > 0)
            e->setMaxLength(f.maxLength);
        const QString column = QLatin1String(f.column);
        // A new person's prompt is a placeholder: shown while the box is empty, never stored.
        e->setPlaceholderText(TPerson_FDM::promptText(column));
        m_edits.insert(column, e);
        // textEdited comes from typing, not from setText, so showing a record does not write it
        // back. Emptying a box stores a null value rather than an empty string.
        connect(e, &QLineEdit::textEdited, this, guarded([this, column](const QString& text) {
                    if (!m_loading && m_dm->isInsertingOrEditing())
                        m_dm->setValue(column, text.isEmpty() ? QVariant() : QVariant(text));
                }));
        place(QString::fromUtf8(f.hint), e);
    }
    m_edits.value(QStringLiteral("code_person"))->setReadOnly(true);

    // lists, models and captions run in parallel: index k must mean the same list in all three, as
    // 4 is the company in each. A new list has to be inserted at the same place in every array,
    // since the loop's bound is taken from lists alone.
    const ListField lists[] = {
        {"DBLCB_name_CreateType", "code_createtype", "code_createtype", "name_createtype",
         "دلیل تشکل پرونده"},
        {"DBLCB_name_relation", "code_relation", "code_relation", "name_relation", "نسبت"},
        {"DBLCB_name_Work_Status", "code_work_status", "code_work_status", "name_work_status",
         "وضعیت استخدامی"},
        {"DBLCB_name_location", "code_location", "code_location", "name_location", "محل خدمت"},
        {"DBLCB_Name_company", "code_company", "code_copany", "name_company", "نام  شرکت"},
        {"DBLCB_name_ActiveType", "code_activetype", "code_activetype", "name_activetype", "محل خدمت"},
        {"DBLCB_name_sex", "code_sex", "code_sex", "name_sex", ""},
        {"DBLCB_name_job", "code_job", "code_job", "name_job", ""},
        {"DBLCB_name_education", "code_education", "code_education", "name_education", ""},
        {"DBLCB_name_group", "code_group", "code_group", "name_group", ""},
        {"DBLCB_name_sub_group", "code_sub_group", "code_sub_group", "name_sub_group", ""},
    };
    QSqlQueryModel* models[] = {&m_dm->Q_Create_Type,
                                &m_dm->Q_person_relation,
                                &m_dm->Q_Work_status,
                                &m_dm->Q_service_location,
                                &m_dm->Q_Company,
                                &m_dm->Q_ActiveType,
                                &SessionLookups::instance().QP_sex,
                                &SessionLookups::instance().QP_job,
                                &SessionLookups::instance().QP_education,
                                &SessionLookups::instance().QP_group,
                                &SessionLookups::instance().QP_sub_group};
    const QString captions[] = {QStringLiteral("دلیل تشکیل پرونده"),
                                QStringLiteral("نسبت"),
                                QStringLiteral("وضعیت استخدامی"),
                                QStringLiteral("محل خدمت"),
                                QStringLiteral("نام شرکت"),
                                QStringLiteral("دلیل وضعیت"),
                                QStringLiteral("جنسیت"),
                                QStringLiteral("شغل"),
                                QStringLiteral("تحصیلات"),
                                QStringLiteral("گروه"),
                                QStringLiteral("زیر گروه")};
    for (int k = 0; k < int(std::size(lists)); ++k) {
        const ListField& f = lists[k];
        auto* box = new QComboBox(page);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
        box->setObjectName(QLatin1String(f.name));
        box->setToolTip(QString::fromUtf8(f.hint));
        fillList(box, *models[k], QLatin1String(f.keyColumn), QLatin1String(f.nameColumn));
        const QString column = QLatin1String(f.column);
        m_lists.append({box, column});
        connect(box, &QComboBox::activated, this, guarded([this, box, column] {
                    if (m_loading || !m_dm->isInsertingOrEditing())
                        return;
                    m_dm->setValue(column, box->currentData());
                    // Relation 0 is the household head, who becomes his own head. toInt() also
                    // gives 0 for missing data, so currentIndex() must show that an entry is
                    // really chosen.
                    if (column == QLatin1String("code_relation") && box->currentData().toInt() == 0 &&
                        box->currentIndex() >= 0)
                        m_dm->MakeOwnHead();
                    if (column == QLatin1String("code_work_status"))
                        m_dm->ApplyWorkStatus();
                    // These three can affect more than their own list: the workplace has a code
                    // box besides its list, and the other two may run a data module step after
                    // setValue. The page is reloaded so that all boxes agree with the record.
                    if (column == QLatin1String("code_location") ||
                        column == QLatin1String("code_relation") ||
                        column == QLatin1String("code_work_status"))
                        showCurrent();
                }));
        place(captions[k], box);
    }

    auto* group = new QPushButton(QStringLiteral("..."), page);
    group->setObjectName(QStringLiteral("BB_Person_Group"));
    group->setToolTip(QStringLiteral("Select Group & Sub Group"));
    connect(group, &QPushButton::clicked, this, guarded(this, &TPerson_F::ChooseGroup));
    place(QString(), group);

    DBCB_Active = new QCheckBox(QStringLiteral("Active"), page);
    DBCB_Active->setObjectName(QStringLiteral("DBCB_Active"));
    connect(DBCB_Active, &QCheckBox::clicked, this, guarded([this](bool on) {
                if (m_loading || !m_dm->isInsertingOrEditing())
                    return;
                // The flag and its reason are kept in step: ticked gives active 1 with
                // code_activetype 1, cleared gives 0 with 2, a starting reason that the user can
                // then change in the focused list.
                m_dm->setValue(QStringLiteral("active"), on ? 1 : 0);
                m_dm->setValue(QStringLiteral("code_activetype"), on ? 1 : 2);
                showCurrent();
                // A person made inactive needs its reason.
                if (!on)
                    findChild<QComboBox*>(QStringLiteral("DBLCB_name_ActiveType"))->setFocus();
            }));
    place(QString(), DBCB_Active);

    DBE_up_INs_num = new QLineEdit(page);
    DBE_up_INs_num->setObjectName(QStringLiteral("DBE_up_INs_num"));
    DBE_up_INs_num->setToolTip(QStringLiteral("شماره بیمه سرپرست"));
    DBE_up_INs_num->setReadOnly(true);
    DBE_up_INs_num->setMaxLength(10);
    place(QStringLiteral("شماره بیمه سرپرست"), DBE_up_INs_num);

    // Who added and who last changed the person, and when (read-only).
    const std::pair<const char*, const char*> audit[] = {{"DBE_Ins_opr_name_person", "کاربر ثبت کننده :"},
                                                         {"DBE_ins_time", ""},
                                                         {"DBE_Edit_Opr_Name_Person", "کاربر ویرایش کننده :"},
                                                         {"DBE_edi_time", ""}};
    for (const auto& [name, caption] : audit) {
        auto* box = new QLineEdit(page);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        m_auditBoxes.append(box);
        place(QString::fromUtf8(caption), box);
    }

    E_Search_Name_Location = new QLineEdit(page);
    E_Search_Name_Location->setObjectName(QStringLiteral("E_Search_Name_Location"));
    E_Search_Name_Location->installEventFilter(this);
    // textChanged also fires when code sets or clears the text, which is why both search slots
    // check hasFocus() before they open a grid.
    connect(E_Search_Name_Location, &QLineEdit::textChanged, this,
            guarded(this, &TPerson_F::locationSearchChanged));
    place(QStringLiteral("جستجوی محل خدمت"), E_Search_Name_Location);

    E_Search_St_Person = new QLineEdit(page);
    E_Search_St_Person->setObjectName(QStringLiteral("E_Search_St_Person"));
    E_Search_St_Person->setToolTip(QStringLiteral("کد ملی سرپرست وارد شود ؟"));
    E_Search_St_Person->setPlaceholderText(QStringLiteral("کد ملی سرپرست وارد شود ؟"));
    E_Search_St_Person->installEventFilter(this);
    connect(E_Search_St_Person, &QLineEdit::textChanged, this, guarded(this, &TPerson_F::headSearchChanged));
    place(QStringLiteral("جستجوی سرپرست"), E_Search_St_Person);

    // The picture box hides itself without a picture; its frame stays, so a
    // double click can add the first picture.
    m_imageFrame = new QFrame(page);
    m_imageFrame->setObjectName(QStringLiteral("person_image_frame"));
    m_imageFrame->setFixedSize(110, 130);
    m_imageFrame->setFrameShape(QFrame::StyledPanel);
    m_imageFrame->installEventFilter(this);
    auto* frameLayout = new QVBoxLayout(m_imageFrame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    person_image = new QLabel(m_imageFrame);
    person_image->setObjectName(QStringLiteral("person_image"));
    person_image->setScaledContents(true);
    person_image->installEventFilter(this);
    person_image->hide();
    frameLayout->addWidget(person_image);
    grid->addWidget(m_imageFrame, 0, kPerRow * 2, 5, 1, Qt::AlignTop);

    DBM_description = new QPlainTextEdit(page);
    DBM_description->setObjectName(QStringLiteral("DBM_description"));
    DBM_description->setToolTip(QStringLiteral("Description"));
    DBM_description->setPlaceholderText(TPerson_FDM::promptText(QStringLiteral("description")));
    DBM_description->setMaximumHeight(60);
    // QPlainTextEdit has no signal for typing alone, so textChanged also comes when a record is
    // loaded. m_loading must be on during that time, or showing a person in the middle of an edit
    // would write the description back.
    connect(DBM_description, &QPlainTextEdit::textChanged, this, guarded([this] {
                if (!m_loading && m_dm->isInsertingOrEditing())
                    m_dm->setValue(QStringLiteral("description"), DBM_description->toPlainText());
            }));
    // Rounds up to the first row without boxes: 30 placed boxes give (30 + 3) / 4 = 8, and rows 0
    // to 7 are taken. The memo then spans the remaining 7 columns beside its label.
    const int memoRow = (i + kPerRow - 1) / kPerRow;
    grid->addWidget(new QLabel(QStringLiteral("Description"), page), memoRow, 0);
    grid->addWidget(DBM_description, memoRow, 1, 1, kPerRow * 2 - 1);

    struct Button
    {
        const char* name;
        const char* caption;
        const char* hint;
        void (TPerson_F::*run)();
        Qt::Key key;
    };
    // One table drives the creation of the command buttons; run is the member called on a click.
    // Qt::Key_unknown means that no shortcut is set on the button here.
    const Button bs[] = {{"BB_Add", "Add", "Add F5", &TPerson_F::AddPerson, Qt::Key_unknown},
                         {"BB_Del", "Del", "Del F6", &TPerson_F::DeletePerson, Qt::Key_F6},
                         {"BB_Edit", "Edit", "Edit F7", &TPerson_F::EditPerson, Qt::Key_F7},
                         {"BB_Save", "Save", "Save F8", &TPerson_F::SavePerson, Qt::Key_F8},
                         {"BB_Cancel", "Cancel", "Cancel F9", &TPerson_F::CancelPerson, Qt::Key_F9}};
    // The record navigator: first, previous, next and last person of the list.
    auto* navigator = new QWidget(page);
    navigator->setObjectName(QStringLiteral("DBN_person"));
    auto* steps = new QHBoxLayout(navigator);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(1);
    const std::pair<const char*, int> moves[] = {
        {"DBN_First", kFirstRow}, {"DBN_Prior", -1}, {"DBN_Next", 1}, {"DBN_Last", kLastRow}};
    const NavigatorStep icons[] = {NavigatorStep::First, NavigatorStep::Prior, NavigatorStep::Next,
                                   NavigatorStep::Last};
    for (int k = 0; k < 4; ++k) {
        auto* step = new QToolButton(navigator);
        step->setObjectName(QLatin1String(moves[k].first));
        step->setIcon(navigatorIcon(step, icons[k]));
        step->setFocusPolicy(Qt::NoFocus);
        const int move = moves[k].second;
        connect(step, &QToolButton::clicked, this, guarded([this, move] { moveCurrentRow(move); }));
        steps->addWidget(step);
    }
    buttons->addWidget(navigator);
    for (const Button& b : bs) {
        auto* btn = new QPushButton(QLatin1String(b.caption), page);
        btn->setObjectName(QLatin1String(b.name));
        btn->setToolTip(QLatin1String(b.hint));
        if (b.key != Qt::Key_unknown)
            btn->setShortcut(b.key);
        connect(btn, &QPushButton::clicked, this, guarded(this, b.run));
        buttons->addWidget(btn);
    }
    auto* family = new QPushButton(QStringLiteral("تحت تکقل دارد "), page);
    family->setObjectName(QStringLiteral("BB_list_dependen"));
    family->setToolTip(QStringLiteral("لیست افراد تحت تکفل"));
    connect(family, &QPushButton::clicked, this, guarded(this, &TPerson_F::ShowFamilyList));
    buttons->addWidget(family);
    auto* head = new QPushButton(QStringLiteral("سرپرست اصلی"), page);
    head->setObjectName(QStringLiteral("BB_Up_Person"));
    connect(head, &QPushButton::clicked, this, guarded(this, &TPerson_F::ShowHeadPerson));
    buttons->addWidget(head);
    buttons->addStretch(1);

    // The workplace pop-up grid.
    DBG_S_Name_Location = new QTableView(page);
    DBG_S_Name_Location->setObjectName(QStringLiteral("DBG_S_Name_Location"));
    DBG_S_Name_Location->setModel(&m_dm->Q_S_Name_Location);
    DBG_S_Name_Location->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_S_Name_Location->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_S_Name_Location->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_S_Name_Location->verticalHeader()->hide();
    DBG_S_Name_Location->installEventFilter(this);
    // The grid is a child of the page but in no layout, so it can float over the boxes;
    // locationSearchChanged sets its geometry each time it opens it.
    DBG_S_Name_Location->hide();
    connect(DBG_S_Name_Location, &QTableView::doubleClicked, this, guarded(this, &TPerson_F::pickLocation));
    // Two columns: the workplace's code and name.
    connect(&m_dm->Q_S_Name_Location, &QAbstractItemModel::modelReset, this, guarded([this] {
        // This slot is connected after setModel, so the view has already handled the reset when it
        // runs. The query decides the columns, hence the work is redone after each one: hide all,
        // then title and show the wanted ones. A column the query lacks is skipped.
        const QSqlRecord rec = m_dm->Q_S_Name_Location.record();
        for (int c = 0; c < rec.count(); ++c)
            DBG_S_Name_Location->setColumnHidden(c, true);
        const std::pair<const char*, const char*> titles[] = {{"code_location", "کد"},
                                                              {"name_location", "نام"}};
        for (const auto& [column, title] : titles) {
            const int c = rec.indexOf(QLatin1String(column));
            if (c < 0)
                continue;
            m_dm->Q_S_Name_Location.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(title));
            DBG_S_Name_Location->setColumnHidden(c, false);
        }
        DBG_S_Name_Location->horizontalHeader()->setStretchLastSection(true);
    }));

    // The head and family pop-up grid, over the page.
    DBG_PS = new QTableView(page);
    DBG_PS->setObjectName(QStringLiteral("DBG_PS"));
    DBG_PS->setModel(&m_dm->Q_PS);
    DBG_PS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_PS->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_PS->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_PS->verticalHeader()->hide();
    DBG_PS->installEventFilter(this);
    DBG_PS->hide();
    connect(DBG_PS, &QTableView::doubleClicked, this, guarded(this, &TPerson_F::pickHead));
    // One grid serves the head search, the family list and the display of a person's head, so its
    // columns are set here for all three.
    connect(&m_dm->Q_PS, &QAbstractItemModel::modelReset, this, guarded([this] {
        const QSqlRecord rec = m_dm->Q_PS.record();
        const std::pair<const char*, const char*> titles[] = {
            {"code_person", "کد"},       {"name_person", "نام ونام خانوادگی"}, {"national_id", "کد ملی "},
            {"up_national_id", "اصلی"},  {"name_location", "محل خدمت"},        {"active", "وضعیت"},
            {"name_company", "نام شرکت"}};
        for (int c = 0; c < rec.count(); ++c)
            DBG_PS->setColumnHidden(c, true);
        for (const auto& t : titles) {
            const int c = rec.indexOf(QLatin1String(t.first));
            if (c < 0)
                continue;
            m_dm->Q_PS.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(t.second));
            DBG_PS->setColumnHidden(c, false);
        }
        // selectRow also moves the current index, which pickHead reads, so the first hit can be
        // taken without choosing a row first.
        if (m_dm->Q_PS.rowCount() > 0)
            DBG_PS->selectRow(0);
    }));
    grid->setRowStretch(memoRow + 2, 1);

    auto edit = [this](const char* column) -> QWidget* { return m_edits.value(QLatin1String(column)); };
    // Lists are found by object name among this window's descendants, so page must already belong
    // to the window when it is built; otherwise the chain would receive null pointers.
    auto list = [this](const char* name) -> QWidget* { return findChild<QComboBox*>(QLatin1String(name)); };
    m_chain->add({edit("code_person"), edit("fname"), edit("lname"), edit("father"), edit("name_person"),
                  edit("national_id"), list("DBLCB_name_CreateType"), edit("mobil"), edit("birthdate"),
                  list("DBLCB_name_sex"), list("DBLCB_name_relation")});
    // The target is worked out from the record as it stands at that moment. A head (relation 0)
    // goes on to ins_num; anyone else, or a person whose relation is not yet chosen, goes to the
    // head search. isNull() is needed because a null value also reads as 0.
    m_chain->jump(list("DBLCB_name_relation"), [this, edit] {
        return m_dm->value(QStringLiteral("code_relation")).toInt() == 0 &&
                       !m_dm->value(QStringLiteral("code_relation")).isNull()
                   ? edit("ins_num")
                   : static_cast<QWidget*>(E_Search_St_Person);
    });
    m_chain->add({edit("up_code_person"), edit("up_national_id"), edit("ins_num"), edit("acc_num"),
                  list("DBLCB_name_Work_Status"), list("DBLCB_name_location"), list("DBLCB_Name_company")});
    m_chain->jump(list("DBLCB_Name_company"), list("DBLCB_name_Work_Status"));
    m_chain->jump(list("DBLCB_name_Work_Status"), E_Search_Name_Location);
    // The workplace code box: Enter leads to the workplace list when the
    // typed code is not the list's, else to the company list.
    m_chain->jump(edit("code_location"), [this, list] {
        // The codes are compared as text: typed 15 against listed 12 leads to the workplace list,
        // 12 against 12 to the company. Without a chosen entry listed is empty, so any typed code
        // leads to the workplace list, and an empty box to the company.
        auto* places = static_cast<QComboBox*>(list("DBLCB_name_location"));
        const QString typed = m_edits.value(QStringLiteral("code_location"))->text().trimmed();
        const QString listed = places->currentIndex() >= 0 ? places->currentData().toString() : QString();
        return typed != listed ? list("DBLCB_name_location") : list("DBLCB_Name_company");
    });
    for (QLineEdit* box : std::as_const(m_auditBoxes))
        m_chain->jump(box, DBM_description);
    edit("code_location")->installEventFilter(this);
    m_chain->jump(edit("economical_id"), edit("mobil"));
    m_chain->jump(edit("tel"), edit("fax"));
    m_chain->jump(edit("fax"), edit("birthdate"));
    m_chain->add({edit("marriagedate"), edit("email"), edit("web"), edit("sdate"), edit("edate"),
                  edit("country"), edit("province"), edit("city"), edit("address1"), edit("postal_code1"),
                  edit("address2"), edit("postal_code2"), DBM_description});
    m_chain->setSave([this] { SavePerson(); });

    // Leaving the last name while adding composes the full name.
    connect(m_edits.value(QStringLiteral("lname")), &QLineEdit::editingFinished, this, guarded([this] {
                // The full name of a person being edited is left alone; only a new one is
                // composed. showCurrent then puts the result in its box.
                if (m_dm->state() == TPerson_FDM::State::Inserting) {
                    m_dm->ComposeFullName();
                    showCurrent();
                }
            }));
    // editingFinished comes on Enter and when the box loses focus. Only the length is tested: nine
    // characters bring the message, ten pass, and an empty box passes too, so the user can leave
    // the number for later.
    connect(m_edits.value(QStringLiteral("national_id")), &QLineEdit::editingFinished, this, [this] {
        QLineEdit* box = m_edits.value(QStringLiteral("national_id"));
        const QString t = box->text().trimmed();
        // The new person's prompt text counts as nothing typed yet.
        if (!m_dm->isInsertingOrEditing() || t.isEmpty() || t == TPerson_FDM::kPromptNationalId ||
            t.size() == 10)
            return;
        Prompt::info(QStringLiteral("تعداد ارقام کد ملی وارد شده درست نمی باشد"));
        // The focus change that raised the signal may still be under way, so setFocus() waits for
        // the next turn of the event loop. With box as the timer's context, the call is dropped if
        // the box is gone by then.
        QTimer::singleShot(0, box, [box] { box->setFocus(); });
    });
    setEditable(false);
}

void TPerson_F::showPersonsGrid(int width)
{
    // These are page coordinates with a fixed place and height; only the width differs, 893 for
    // the head search and 457 for the family and head displays. raise() is needed because the grid
    // overlaps sibling boxes.
    DBG_PS->setGeometry(62, 129, width, 221);
    DBG_PS->show();
    DBG_PS->raise();
}

void TPerson_F::headSearchChanged()
{
    const QString t = E_Search_St_Person->text().trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    bool search = false;
    // Text without a blank is searched from 10 characters on, so 9 typed digits keep the grid
    // hidden. With a blank, the first word needs at least two characters: "ab cd" has its blank at
    // index 2 and goes on to splitTwoWords, "a bcd" has it at index 1 and does not.
    if (blank < 0)
        search = t.size() >= 10;
    else if (blank > 1 && t.size() > 2)
        search = PersonSearchSql::splitTwoWords(t).has_value();
    if (!search || !E_Search_St_Person->hasFocus()) {
        DBG_PS->hide();
        return;
    }
    showPersonsGrid(893);
    m_dm->SearchHeads(t);
}

void TPerson_F::locationSearchChanged()
{
    const QString t = E_Search_Name_Location->text().trimmed();
    if (t.isEmpty() || !E_Search_Name_Location->hasFocus()) {
        DBG_S_Name_Location->hide();
        return;
    }
    // Under its search box, aligned with the box's leading (right) edge, and
    // within the page.
    QWidget* page = DBG_S_Name_Location->parentWidget();
    const QRect box = E_Search_Name_Location->geometry();
    const int width = std::min(531, page->width());
    // Grid and box share the page as parent, so the box's coordinates serve directly. From right
    // to left the right edges are matched: with box.right() 899 and width 531 the grid starts at
    // 899 + 1 - 531 = 369. The clamp moves a grid that would cross the page edge back inside.
    const int x = std::clamp(layoutDirection() == Qt::RightToLeft ? box.right() + 1 - width : box.left(), 0,
                             std::max(0, page->width() - width));
    // This is the room left under the box. For example, page height 600 and box.bottom() 499 leave
    // 100, which is under 120, so with box.top() at 475 the grid goes above, 380 high and starting
    // at y = 95.
    const int below = page->height() - box.bottom() - 1;
    int y = box.bottom() + 1;
    int height = std::min(380, below);
    if (height < 120) { // no room below: above the box
        height = std::min(380, box.top());
        y = box.top() - height;
    }
    DBG_S_Name_Location->setGeometry(x, y, width, height);
    DBG_S_Name_Location->show();
    DBG_S_Name_Location->raise();
    m_dm->SearchWorkplaces(t);
    // This gives pickLocation a current row at once; without one it takes nothing.
    if (m_dm->Q_S_Name_Location.rowCount() > 0)
        DBG_S_Name_Location->selectRow(0);
}

void TPerson_F::pickLocation()
{
    DBG_S_Name_Location->hide();
    const int row = DBG_S_Name_Location->currentIndex().row();
    const int column = m_dm->Q_S_Name_Location.record().indexOf(QStringLiteral("code_location"));
    if (row < 0 || column < 0 || !m_dm->isInsertingOrEditing())
        return;
    // toInt() turns a null or unreadable code into 0, so 0 counts as no workplace and is not
    // stored.
    const int code = m_dm->Q_S_Name_Location.index(row, column).data().toInt();
    if (code == 0)
        return;
    m_dm->setValue(QStringLiteral("code_location"), code);
    showCurrent();
    // From the code box the Enter chain leads on to the company list, provided the reloaded box
    // and the workplace list show the same code.
    m_edits.value(QStringLiteral("code_location"))->setFocus();
}

void TPerson_F::pickHead()
{
    DBG_PS->hide();
    const int row = DBG_PS->currentIndex().row();
    // The family list and the head display use this grid too and may be open with no edit in
    // progress; a double click then only closes it.
    if (row < 0 || !m_dm->isInsertingOrEditing())
        return;
    // LinkHead gets the row number in Q_PS, so nothing may requery that model between reading the
    // row and this call. If it returns false, page and focus stay as they are.
    if (m_dm->LinkHead(row)) {
        showCurrent();
        m_edits.value(QStringLiteral("up_code_person"))->setFocus();
    }
}

void TPerson_F::ShowFamilyList()
{
    // The number comes from the data module's record, not from the box. Fewer than 10 characters
    // after trimming bring a message instead of a search.
    const QString nationalId = m_dm->text(QStringLiteral("national_id")).trimmed();
    if (nationalId.size() < 10) {
        Prompt::info(QStringLiteral("کد ملی صحیح نمی باشد "));
        return;
    }
    m_dm->ShowFamilyOf(nationalId);
    showPersonsGrid(457);
    DBG_PS->setFocus();
}

void TPerson_F::ShowHeadPerson()
{
    // The head is looked up by the number stored with the current person, so the head's own row
    // need not be in the person list at that moment.
    const QString nationalId = m_dm->text(QStringLiteral("up_national_id")).trimmed();
    if (nationalId.size() < 10) {
        Prompt::info(QStringLiteral(" کد ملی سرپرست صحیح نمی باشد "));
        return;
    }
    m_dm->ShowPersonByNationalId(nationalId);
    showPersonsGrid(457);
    DBG_PS->setFocus();
}

} // namespace zz
