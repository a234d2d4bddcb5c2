/*
 * Shows a person's stored JPEG picture, either in a label supplied by the caller or in a small
 * window with the person's code and name beneath. Both ways go through ShowPersonImage(), which
 * decides whether the label is visible. The window is created through ModuleRegistry, so it has to
 * be registered before it can be shown, and it restores its placement on first show and stores it
 * on close.
 */
#include "TPerson_Image_F.h"

#include "TPerson_Group_F.h"

#include <ModuleRegistry.h>
#include <PersonImage.h>
#include <PersonNames.h>
#include <Prompt.h>
#include <WindowPlacement.h>

#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QVBoxLayout>

namespace zz {

namespace {
// The key for both restoring and storing the placement; the two calls must use the same one for a
// position to be found again.
const QString kModule = QStringLiteral("person_image");
const QString kWindowName = QStringLiteral("TPerson_Image_F");
} // namespace

// Returns true only when a picture is on view. The label is hidden first, so every early return
// leaves it hidden. Without a data value its old pixmap is kept, while empty or undecodable data
// clears it, and only undecodable data brings up a message.
bool ShowPersonImage(QLabel* box, qint64 codePerson)
{
    box->hide();
    const std::optional<QByteArray> data = CurrentPersonImageData(codePerson);
    if (!data)
        return false;
    if (data->isEmpty()) {
        box->clear();
        return false;
    }
    const QImage image = QImage::fromData(JpegPart(*data), "JPEG");
    if (image.isNull()) {
        box->clear();
        Prompt::error(QStringLiteral("The picture of this person is not a readable JPEG image."));
        return false;
    }
    box->setPixmap(QPixmap::fromImage(image));
    box->show();
    return true;
}

TPerson_Image_F::TPerson_Image_F(QWidget* parent) : QWidget(parent)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Person Image"));
    setLayoutDirection(Qt::RightToLeft);
    resize(360, 440);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Img_person"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->hide();
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("L_code_person"));
    m_code->setAlignment(Qt::AlignCenter);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("L_name_person"));
    m_name->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 1, Qt::AlignCenter);
    layout->addWidget(m_code);
    layout->addWidget(m_name);
}

// The code and name are set first, so they appear even when there is no picture and the result is
// false.
bool TPerson_Image_F::showPerson(qint64 codePerson)
{
    m_code->setText(QString::number(codePerson));
    m_name->setText(PersonNames::name(codePerson));
    return ShowPersonImage(m_picture, codePerson);
}

// Inside an MDI area the frame that moves is the QMdiSubWindow around this widget, so its geometry
// is the one to keep; otherwise the widget is its own window.
QWidget* TPerson_Image_F::placed() const
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return const_cast<TPerson_Image_F*>(this);
}

void TPerson_Image_F::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The frame of a child window exists only once it is shown.
    if (!m_placed) {
        m_placed = true;
        WindowPlacement::restore(placed(), kModule);
    }
}

void TPerson_Image_F::closeEvent(QCloseEvent* event)
{
    WindowPlacement::store(placed(), kModule);
    QWidget::closeEvent(event);
}

// Registers the windows on first use if that hasn't happened yet. Returns null when the registry
// yields no window of this type, so callers must check the result.
TPerson_Image_F* ShowPersonImageWindow(qint64 codePerson)
{
    if (!ModuleRegistry::contains(kWindowName))
        RegisterPersonPickers();
    auto* window = qobject_cast<TPerson_Image_F*>(ModuleRegistry::show(kWindowName));
    if (window)
        window->showPerson(codePerson);
    return window;
}

// The lambdas put off construction, so registering builds no window. The group dialog is
// registered here too, as modal, while the picture window is a child.
void RegisterPersonPickers()
{
    ModuleRegistry::add({kWindowName,
                         WindowKind::Child,
                         [](QWidget* parent) { return new TPerson_Image_F(parent); },
                         {},
                         false});
    ModuleRegistry::add({QStringLiteral("TPerson_Group_F"),
                         WindowKind::Modal,
                         [](QWidget* parent) { return new TPerson_Group_F(parent); },
                         {},
                         false});
}

} // namespace zz
