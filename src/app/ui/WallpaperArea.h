#pragma once

#include <QMdiArea>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

namespace zz {

// The main window's work area: module windows open in it, and the wallpaper
// is drawn centred behind them. With more than one picture in the wallpaper
// folder the pictures follow one another every minute, in name order.
class WallpaperArea : public QMdiArea
{
    Q_OBJECT
public:
    explicit WallpaperArea(QWidget* parent = nullptr);

    bool loadPicture(const QString& path);
    // Points the rotation at the folder's JPEG files; the timer runs only when
    // there is more than one.
    void setRotationFolder(const QString& folder);

    QString currentPicture() const { return m_current; }
    QStringList rotationFiles() const { return m_files; }
    bool rotating() const { return m_timer.isActive(); }

    // One step of the rotation (what the timer does every minute).
    void showNextPicture();

    static constexpr int kRotationMs = 60000;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QString m_current;
    QStringList m_files;
    int m_selected = -1;
    QTimer m_timer;
};

} // namespace zz
