/*
 * Lets the user collect several services or centres in a list and hands them over in one signal.
 * open() fixes the source and starts with an empty list, so it has to come before search().
 * Repeated searches add to the list, which is itself the only store of the choice: each item shows
 * the name and carries the id under Qt::UserRole. take() reads that back and emits it.
 */
#include "ClaimChoicePanel.h"

#include "ClaimSlotGuard.h"

#include <ClaimTexts.h>
#include <NamedWidget.h>
#include <Prompt.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zz {

ClaimChoicePanel::ClaimChoicePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlCondition"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    lblTitle = named<QLabel>(QStringLiteral("lblTitle"), this);
    edtFilter = named<QLineEdit>(QStringLiteral("edtFilter"), this);
    edtFilter->setPlaceholderText(QStringLiteral("نام"));
    lstItems = named<QListWidget>(QStringLiteral("lstItems"), this);
    auto* buttons = new QHBoxLayout;
    btnSearch = named<QPushButton>(QStringLiteral("btnSearch"), QStringLiteral("جستجو"), this);
    btnDelete = named<QPushButton>(QStringLiteral("btnDelete"), QStringLiteral("حذف"), this);
    btnAdd = named<QPushButton>(QStringLiteral("btnAdd"), QStringLiteral("اضافه"), this);
    btnClose = named<QPushButton>(QStringLiteral("btnClose"), QStringLiteral("بستن"), this);
    for (QPushButton* b : {btnSearch, btnDelete, btnAdd, btnClose})
        buttons->addWidget(b);
    layout->addWidget(lblTitle);
    layout->addWidget(edtFilter);
    layout->addWidget(lstItems, 1);
    layout->addLayout(buttons);
    connect(btnSearch, &QPushButton::clicked, this, [this] { runGuarded([this] { search(); }); });
    connect(edtFilter, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { search(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { runGuarded([this] { removeSelected(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { runGuarded([this] { take(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { runGuarded([this] { closePanel(); }); });
    hide();
}

void ClaimChoicePanel::open(ClaimSearch::ChoiceSource source)
{
    m_source = source;
    lblTitle->setText(source == ClaimSearch::ChoiceSource::Services ? ClaimTexts::kServicesTitle
                                                                    : ClaimTexts::kCentresTitle);
    lstItems->clear();
    edtFilter->clear();
    // Centred across the parent and 400 wide: a parent 1000 by 900 gives x 300 and height 780, and
    // one 400 high gives the minimum of 300. It is computed only here, so a later resize of the
    // parent does not move the panel.
    if (parentWidget())
        setGeometry(parentWidget()->width() / 2 - 200, 40, 400,
                    std::max(300, parentWidget()->height() - 120));
    show();
    raise();
    edtFilter->setFocus();
}

void ClaimChoicePanel::search()
{
    // Ids, not names, decide what is already listed: with 3 and 5 in the list, a result of 5 and 7
    // appends only 7.
    QSet<int> listed;
    for (int i = 0; i < lstItems->count(); ++i)
        listed.insert(lstItems->item(i)->data(Qt::UserRole).toInt());
    for (const auto& [id, name] : ClaimSearch::choiceRows(m_source, edtFilter->text())) {
        if (listed.contains(id))
            continue;
        // Passing the list as parent appends the item and gives the list ownership.
        auto* item = new QListWidgetItem(name, lstItems);
        item->setData(Qt::UserRole, id);
        listed.insert(id);
    }
}

void ClaimChoicePanel::removeSelected()
{
    // Deleting an item also takes it out of the list; with no current item this deletes null,
    // which does nothing.
    delete lstItems->currentItem();
}

void ClaimChoicePanel::take()
{
    // Both lists are filled in the same pass, so ids[i] belongs to names[i].
    QList<int> ids;
    QStringList names;
    for (int i = 0; i < lstItems->count(); ++i) {
        ids << lstItems->item(i)->data(Qt::UserRole).toInt();
        names << lstItems->item(i)->text();
    }
    if (ids.isEmpty()) {
        Prompt::info(ClaimTexts::kNoneChosen);
        return;
    }
    hide();
    emit chosen(m_source, ids, names);
}

void ClaimChoicePanel::closePanel()
{
    lstItems->clear();
    hide();
}

} // namespace zz
