#pragma once

#include <QWidget>

class QLabel;

namespace zz {

// Shows the person's current picture in the box: the box is hidden first and
// shown again only with a picture. No picture row, or a row without data,
// leaves it hidden; data that holds no readable JPEG picture shows an error
// message and leaves it hidden. True when a picture is shown.
bool ShowPersonImage(QLabel* box, qint64 codePerson);

// The picture window: one child window of the main window with the person's
// current picture, code and name. Its size and place are kept per user
// (person_image_setting).
class TPerson_Image_F : public QWidget
{
    Q_OBJECT
public:
    explicit TPerson_Image_F(QWidget* parent = nullptr);

    // Shows the person's current picture, code and name; true with a picture.
    bool showPerson(qint64 codePerson);

    QLabel* pictureBox() const { return m_picture; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* placed() const;

    QLabel* m_picture = nullptr;
    QLabel* m_code = nullptr;
    QLabel* m_name = nullptr;
    bool m_placed = false;
};

// Opens the picture window (or brings it to the front) and shows the person's
// current picture there. Returns the window (nullptr when it could not open).
TPerson_Image_F* ShowPersonImageWindow(qint64 codePerson);

// Registers the windows of this unit and the group window with the module
// registry: "TPerson_Group_F" (modal) and "TPerson_Image_F" (child).
void RegisterPersonPickers();

} // namespace zz
